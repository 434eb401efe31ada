// Item indexes by a hash in an open-addressed table, for lookups of up to
// 65,535 lines or images: a probe or two per key and no allocation per item,
// where a node per item would miss the cache on nearly every lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorbel {

// A hash of a text, with `extra` mixed in (0 for none): the top bits choose
// a slot, the low ones tell most keys of a slot apart.
std::uint64_t flat_hash(std::string_view text, unsigned char extra = 0);

// The items themselves stay with the caller: `same(index)` says whether the
// item at that index has the key looked for, and is asked only where the
// hashes agree.
class FlatIndex {
 public:
  // Room for `count` items.
  explicit FlatIndex(std::size_t count);

  // The first item claimed under this key, or nothing.
  template <class Same>
  std::optional<std::size_t> find(std::uint64_t hash, const Same& same) const {
    for (std::size_t at = hash >> shift_;; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (slot.item == EMPTY) return std::nullopt;
      if (slot.hash == static_cast<std::uint32_t>(hash) && same(slot.item)) return slot.item;
    }
  }

  // The same, and where there is none, item is held under the key from now
  // on: the item held under it either way.
  template <class Same>
  std::size_t claim(std::uint64_t hash, std::size_t item, const Same& same) {
    for (std::size_t at = hash >> shift_;; at = (at + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[at];
      if (slot.item == EMPTY) {
        slot = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(item)};
        return item;
      }
      if (slot.hash == static_cast<std::uint32_t>(hash) && same(slot.item)) return slot.item;
    }
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t item = EMPTY;
  };
  static constexpr std::uint32_t EMPTY = UINT32_MAX;

  std::vector<Slot> slots_;
  int shift_;
};

}  // namespace quorbel
