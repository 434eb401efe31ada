// Which line of the list lands where: sections, list lines and their order,
// and the index of a table by 8.3 path.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "scan/rom_table.h"

namespace quorbel {

inline constexpr int SECTION_COUNT = 27;
// Letter of section s: 0 is "#", 1 to 26 are "A" to "Z".
inline constexpr char SECTION_LETTERS[] = "#ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// One line of the list: an entry of the RomTable placed in one section.
struct ListItem {
  int section = 0;
  int entry_index = 0;
};

// Section of a Windows-1252 text (read up to its NUL or the end of the view).
int section_of(std::string_view text);

// One item per entry in the section of its display name, and with
// short_initial a second one in the section of its 8.3 file name when that
// differs. Items stand in table order.
std::vector<ListItem> build_list_items(const RomTable& table, int short_initial);

// Negative when a stands before b in the list, positive when after.
int compare_list_items(const RomTable& table, const ListItem& a, const ListItem& b);
// Sorts items in place into the list order.
void sort_list_items(const RomTable& table, std::vector<ListItem>& items);

// Indexes 0 to count - 1 ordered by the short_path they designate (strcmp).
std::vector<int> sort_by_short_path(const RomTable& table);
// Table index of an entry whose short_path equals key, or -1.
int find_in_sorted(const RomTable& table, std::span<const int> index, const char* key);

}  // namespace quorbel
