#include "names/short_name_index.h"

#include <bit>
#include <utility>

namespace quorbel {

namespace {

// FNV-1a over the name, the kind as one more byte, so that a file and a
// folder of one name fall apart; the product's top bits choose the slot.
std::uint64_t hash_of(std::string_view name, bool directory) {
  std::uint64_t h = 0xCBF29CE484222325u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  h = (h ^ (directory ? 1u : 2u)) * 0x100000001B3u;
  return h * 0x9E3779B97F4A7C15u;
}

bool names(const DirEntry& entry, std::string_view name, bool directory) {
  return entry.is_directory == directory && std::string_view(entry.short_name) == name;
}

}  // namespace

ShortNameIndex::ShortNameIndex(DirListing listing)
    // At most two thirds of the slots in use, and always one free (a probe stops there).
    : listing_(std::move(listing)),
      slots_(std::bit_ceil(listing_.count() + listing_.count() / 2 + 2)),
      shift_(64 - std::countr_zero(slots_.size())) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < listing_.count(); ++i) {
    const DirEntry& entry = listing_.entries[i];
    if (entry.short_name_inexact || entry.short_name[0] == '\0') continue;
    const std::string_view name(entry.short_name);
    const std::uint64_t h = hash_of(name, entry.is_directory);
    for (std::size_t at = h >> shift_;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.entry == EMPTY) {
        slot = {static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(i)};
        break;
      }
      if (slot.hash == static_cast<std::uint32_t>(h) &&
          names(listing_.entries[slot.entry], name, entry.is_directory))
        break;
    }
  }
}

const DirEntry* ShortNameIndex::find(std::string_view name, bool directory) const {
  const std::uint64_t h = hash_of(name, directory);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = h >> shift_;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == EMPTY) return nullptr;
    // The entry is read only where the hash agrees: most probes touch the slots alone.
    if (slot.hash == static_cast<std::uint32_t>(h) &&
        names(listing_.entries[slot.entry], name, directory))
      return &listing_.entries[slot.entry];
  }
}

}  // namespace quorbel
