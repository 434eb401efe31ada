// The fixed new list that fuzzed favourites and merges are run against: ROMs
// with one line and with two, a section past the launcher's 255 lines, a
// 31-byte path, names of 80 and of 102 bytes, an empty name.
#pragma once

#include <vector>

#include "build/list_order.h"
#include "scan/rom_table.h"

namespace quorbel::fuzz {

// The table as a scan would give it (scan_index = index).
RomTable sample_table();
// The table's lines in list order, with the second lines of opt_short_initial.
std::vector<ListItem> sorted_items(const RomTable& table, int short_initial);

}  // namespace quorbel::fuzz
