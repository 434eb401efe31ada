// How one fuzz input of a whole merge carries the run's options and the two
// old files: a flags byte, the list's length (16-bit, little-endian), the
// list's bytes, and the rest as the favourites file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorbel::fuzz {

enum MergeFlag : std::uint8_t {
  MERGE_SHORT_INITIAL = 1 << 0,
  MERGE_IGNORE_LIST = 1 << 1,        // opt_update_list clear
  MERGE_IGNORE_FAVOURITES = 1 << 2,  // opt_update_favourites clear
  MERGE_PREVIEW = 1 << 3,
  MERGE_NO_LIST_FILE = 1 << 4,
  MERGE_NO_FAVOURITES_FILE = 1 << 5,
  MERGE_LIST_IN_CAPITALS = 1 << 6,  // the old list is spelled "ROMLIST.LCH" on disk
};

struct MergeInput {
  std::uint8_t flags = 0;
  std::span<const std::uint8_t> list;
  std::span<const std::uint8_t> favourites;
};

// A short input reads as far as it goes: missing parts are empty.
MergeInput split_merge_input(std::span<const std::uint8_t> data);
// The inverse, for seeds; a list longer than 65535 bytes does not fit.
std::vector<std::uint8_t> join_merge_input(std::uint8_t flags, std::span<const std::uint8_t> list,
                                           std::span<const std::uint8_t> favourites);

}  // namespace quorbel::fuzz
