#include "common/flat_index.h"

#include <bit>
#include <cstring>

namespace quorbel {

std::uint64_t flat_hash(std::string_view text, unsigned char extra) {
  // Multiplicative hashing of the text's words, its length and the extra
  // in the first; the last step carries the top bits into the low ones.
  constexpr std::uint64_t K = 0x9E3779B97F4A7C15u;
  std::uint64_t h = (text.size() << 8 | extra) * K;
  std::size_t at = 0;
  for (; at + sizeof h <= text.size(); at += sizeof h) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    h = (h ^ word) * K;
  }
  if (at < text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, text.size() - at);
    h = (h ^ word) * K;
  }
  return h ^ (h >> 32);
}

// At most two thirds of the slots in use, and always one free (a probe stops
// there), so never fewer than two.
FlatIndex::FlatIndex(std::size_t count)
    : slots_(std::bit_ceil(count + count / 2 + 2)), shift_(64 - std::countr_zero(slots_.size())) {}

}  // namespace quorbel
