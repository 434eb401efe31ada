// The launcher's two files made with the project's own encoders, and old
// favourites files as the launcher leaves them, for seeds and tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/rom_table.h"
#include "list_builder/list_order.h"
#include "support/test_roms.h"

namespace quorbel::fuzz {

using Bytes = std::vector<std::uint8_t>;

// The table's lines in list order, listed under those initials.
std::vector<ListItem> sorted_items(const RomTable& table, ListedUnder listed);
// romList.lch as a run writes it for the table.
Bytes encode_list(const RomTable& table, bool short_initial);

struct OldFavourite {
  std::string_view path;
  std::uint8_t section = 0;
};

// A VRAX.FAV whose places, sizes and names are stale: entry i carries i in
// its kept byte 34. count_byte, when not negative, overrides the entry count.
Bytes old_favourites(std::uint8_t current_section, std::string_view current_path,
                     std::span<const OldFavourite> entries, int count_byte = -1);

}  // namespace quorbel::fuzz
