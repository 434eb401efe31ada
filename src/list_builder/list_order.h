// Which line of the list lands where: sections, list lines and their order.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "formats/list_item.h"
#include "formats/rom_table.h"

namespace quorbel {

// Section of a Windows-1252 text (read up to its NUL or the end of the view).
int section_of(std::string_view text);

// Under which initials an entry is listed: that of its display name, or also
// that of its 8.3 file name.
enum class ListedUnder { name_initial, both_initials };

inline ListedUnder listed_under(bool short_initial) {
  return short_initial ? ListedUnder::both_initials : ListedUnder::name_initial;
}

// One item per entry in the section of its display name, and under both
// initials a second one in the section of its 8.3 file name when that
// differs. Items stand in table order.
std::vector<ListItem> build_list_items(const RomTable& table, ListedUnder listed);

// Whether folder part a (folder_of) stands before b.
using FolderOrder = std::function<bool(std::string_view a, std::string_view b)>;

// The place of every entry's folder among the table's folders in the order
// `before` gives them; folders that neither stands before share one.
// `before` is asked only of distinct folder texts.
struct FolderRanks {
  std::vector<std::uint32_t> of_entry;
  std::size_t count = 0;  // distinct places
};
FolderRanks rank_folders(const RomTable& table, const FolderOrder& before);

// The table's indexes by the places of their folders, in table order within
// one place.
std::vector<int> entries_by_folder(const FolderRanks& ranks);

// Negative when a stands before b in the list, positive when after.
int compare_list_items(const RomTable& table, const ListItem& a, const ListItem& b);
// Sorts items in place into the list order, that of compare_list_items.
// Sections are 0 to 26 and entry indexes lie in the table, as
// build_list_items makes them.
void sort_list_items(const RomTable& table, std::vector<ListItem>& items);

}  // namespace quorbel
