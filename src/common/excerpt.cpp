#include "common/excerpt.h"

namespace quorbel {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes the sequence that this lead byte begins takes; 1 for a byte
// that begins none.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

std::string excerpt(std::string_view text) {
  if (text.size() <= EXCERPT_BYTES) return std::string(text);
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t cut = EXCERPT_BYTES;
  // A character that the cut would split begins at most three bytes before
  // it; continuation bytes after no lead are bytes of their own.
  if (is_continuation(byte(cut)))
    for (std::size_t back = 1; back <= 3; ++back) {
      if (is_continuation(byte(cut - back))) continue;
      if (sequence_length(byte(cut - back)) > back) cut -= back;
      break;
    }
  return std::string(text.substr(0, cut)) + "\u2026";
}

}  // namespace quorbel
