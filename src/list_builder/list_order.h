// Which line of the list lands where: sections, list lines and their order,
// and the index of a table by 8.3 path.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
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

// Negative when a stands before b in the list, positive when after.
int compare_list_items(const RomTable& table, const ListItem& a, const ListItem& b);
// Sorts items in place into the list order, that of compare_list_items.
// Sections are 0 to 26 and entry indexes lie in the table, as
// build_list_items makes them.
void sort_list_items(const RomTable& table, std::vector<ListItem>& items);

// The index of a table by 8.3 path: its indexes 0 to count - 1 ordered by the
// short_path they designate (strcmp), with the paths kept beside them, so
// that a lookup reads no entry of the table.
class PathIndex {
 public:
  explicit PathIndex(const RomTable& table);
  // Table index of an entry whose short_path equals key, or -1.
  int find(std::string_view key) const;
  // The table indexes in path order.
  std::vector<int> entries() const;

 private:
  // A path's 32 bytes as four big-endian words, zero after its end: comparing
  // the words in turn orders paths as strcmp does.
  struct Key {
    std::array<std::uint64_t, 4> words{};
    Key() = default;
    explicit Key(std::string_view path);
    friend std::strong_ordering operator<=>(const Key& a, const Key& b) {
      for (std::size_t w = 0; w < a.words.size(); ++w)
        if (a.words[w] != b.words[w]) return a.words[w] <=> b.words[w];
      return std::strong_ordering::equal;
    }
  };
  struct Entry {
    Key path;
    int entry = 0;
  };
  std::vector<Entry> keys_;
};

}  // namespace quorbel
