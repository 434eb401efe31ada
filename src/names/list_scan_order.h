// The scan order that a list file's lines imply. A list keeps no scan order,
// yet within a section the lines of one folder stand in it; a table read from
// a list is given an order that keeps every such run of lines as it is, so
// that sorting it again moves only the lines whose section changed.
#pragma once

#include <span>

#include "formats/list_item.h"
#include "formats/rom_table.h"

namespace quorbel {

// Sets the scan_index of every entry: an order in which, for every two lines
// that follow each other in one section and one folder, the first one's entry
// comes first; among the orders that allow, entries whose first line comes
// earlier come first. Where the lines contradict themselves (a list written
// in some other order), the earliest first line wins. `lines` are the file's
// lines as read_rom_list gives them.
void restore_scan_order(RomTable& entries, std::span<const ListItem> lines);

}  // namespace quorbel
