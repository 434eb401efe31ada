#include "list_builder/list_order.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "common/text_encoding.h"

namespace quorbel {

namespace {

// Section of every first byte (Windows-1252): letters, and the accented
// capitals and small letters under the letter they carry.
constexpr std::array<std::uint8_t, 256> make_section_table() {
  std::array<std::uint8_t, 256> table{};
  for (int b = 'A'; b <= 'Z'; ++b) table[b] = static_cast<std::uint8_t>(b - 0x40);
  for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<std::uint8_t>(b - 0x60);
  struct Run {
    int first;
    int last;
    std::uint8_t section;
  };
  constexpr Run runs[] = {
      {0xC0, 0xC5, 1},  {0xC7, 0xC7, 3},  {0xC8, 0xCB, 5},  {0xCC, 0xCF, 9},
      {0xD1, 0xD1, 14}, {0xD2, 0xD6, 15}, {0xD9, 0xDC, 21}, {0xDD, 0xDD, 25},
  };
  for (const Run& run : runs) {
    for (int b = run.first; b <= run.last; ++b) {
      table[b] = run.section;
      table[b + 0x20] = run.section;  // the small letter of the same character
    }
  }
  table[0xFF] = 25;  // y with diaeresis; its capital lives at 0x9F, which stays "#"
  return table;
}

constexpr std::array<std::uint8_t, 256> SECTION_OF_BYTE = make_section_table();

bool is_blank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The C locale's tolower, so that "_" stays below every letter.
unsigned char fold(char c) { return static_cast<unsigned char>(ascii_lower(c)); }

// Two folder parts folded, byte by byte over the shorter one, then the
// shorter first: a folder stands before its sub-folders.
int compare_folders(std::string_view a, std::string_view b) {
  for (std::size_t i = 0, common = std::min(a.size(), b.size()); i < common; ++i) {
    const unsigned char ca = fold(a[i]);
    const unsigned char cb = fold(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

// Stable counting sort of `from` into `to` by a key below `buckets`.
template <typename T, typename KeyOf>
void counting_sort(const std::vector<T>& from, std::vector<T>& to, std::size_t buckets,
                   KeyOf key_of) {
  std::vector<std::size_t> start(buckets + 1, 0);
  for (const T& element : from) ++start[key_of(element) + 1];
  for (std::size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
  for (const T& element : from) to[start[key_of(element)]++] = element;
}

}  // namespace

// Each distinct folder text is sorted once: entries find theirs through a hash
// of its bytes, asked again only where the folder changes from one entry to
// the next.
FolderRanks rank_folders(const RomTable& table, const FolderOrder& before) {
  std::unordered_map<std::string_view, std::uint32_t> id_of;
  std::vector<std::string_view> folders;
  std::vector<std::uint32_t> ids(table.count());
  for (std::size_t j = 0; j < table.count(); ++j) {
    const std::string_view folder = folder_of(table.entries[j]);
    if (j > 0 && folder == folders[ids[j - 1]]) {
      ids[j] = ids[j - 1];
      continue;
    }
    const auto [found, added] =
        id_of.try_emplace(folder, static_cast<std::uint32_t>(folders.size()));
    if (added) folders.push_back(folder);
    ids[j] = found->second;
  }
  std::vector<std::uint32_t> by_text(folders.size());
  std::iota(by_text.begin(), by_text.end(), 0u);
  std::sort(by_text.begin(), by_text.end(),
            [&](std::uint32_t a, std::uint32_t b) { return before(folders[a], folders[b]); });
  std::vector<std::uint32_t> rank_of(folders.size());
  std::uint32_t rank = 0;
  for (std::size_t r = 0; r < by_text.size(); ++r) {
    if (r > 0 && before(folders[by_text[r - 1]], folders[by_text[r]])) ++rank;
    rank_of[by_text[r]] = rank;
  }
  for (std::uint32_t& id : ids) id = rank_of[id];
  return {std::move(ids), folders.empty() ? 0 : rank + std::size_t{1}};
}

std::vector<int> entries_by_folder(const FolderRanks& ranks) {
  std::vector<int> in_table(ranks.of_entry.size());
  std::iota(in_table.begin(), in_table.end(), 0);
  std::vector<int> order(in_table.size());
  counting_sort(in_table, order, ranks.count,
                [&ranks](int j) { return ranks.of_entry[static_cast<std::size_t>(j)]; });
  return order;
}

namespace {

// Entry indexes in the order that compare_list_items gives the lines of one
// section. Entries that it cannot tell apart keep their table order.
std::vector<int> entries_in_list_order(const RomTable& table) {
  const FolderRanks ranks = rank_folders(
      table, [](std::string_view a, std::string_view b) { return compare_folders(a, b) < 0; });
  std::vector<int> order = entries_by_folder(ranks);
  // Within a folder by scan index, then path; the entries of a scanned table
  // are in scan order already.
  const auto before = [&table](int a, int b) {
    const RomEntry& ea = table.entries[static_cast<std::size_t>(a)];
    const RomEntry& eb = table.entries[static_cast<std::size_t>(b)];
    if (ea.scan_index != eb.scan_index) return ea.scan_index < eb.scan_index;
    const int by_path = short_path_of(ea).compare(short_path_of(eb));
    return by_path != 0 ? by_path < 0 : a < b;
  };
  for (auto first = order.begin(); first != order.end();) {
    const std::uint32_t rank = ranks.of_entry[static_cast<std::size_t>(*first)];
    const auto last = std::find_if(first, order.end(), [&](int j) {
      return ranks.of_entry[static_cast<std::size_t>(j)] != rank;
    });
    if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
    first = last;
  }
  return order;
}

}  // namespace

int section_of(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    if (!is_blank(byte)) return SECTION_OF_BYTE[byte];
  }
  return 0;
}

std::vector<ListItem> build_list_items(const RomTable& table, ListedUnder listed) {
  std::vector<ListItem> items;
  items.reserve(2 * table.count());
  for (std::size_t j = 0; j < table.count(); ++j) {
    const RomEntry& entry = table.entries[j];
    const int index = static_cast<int>(j);
    const int name_section = section_of(display_name_of(entry));
    items.push_back({name_section, index});
    if (listed == ListedUnder::name_initial) continue;
    const std::string_view path = short_path_of(entry);
    const std::size_t slash = path.rfind('\\');
    const int file_section =
        section_of(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (file_section != name_section) items.push_back({file_section, index});
  }
  return items;
}

int compare_list_items(const RomTable& table, const ListItem& a, const ListItem& b) {
  if (a.section != b.section) return a.section < b.section ? -1 : 1;
  const RomEntry& ea = table.entries[static_cast<std::size_t>(a.entry_index)];
  const RomEntry& eb = table.entries[static_cast<std::size_t>(b.entry_index)];
  if (const int by_folder = compare_folders(folder_of(ea), folder_of(eb)); by_folder != 0)
    return by_folder;
  if (ea.scan_index != eb.scan_index) return ea.scan_index < eb.scan_index ? -1 : 1;
  return short_path_of(ea).compare(short_path_of(eb));
}

// The entries are put in order once, and the lines then follow their entries
// into the sections in two counting passes: no comparison per pair of lines.
void sort_list_items(const RomTable& table, std::vector<ListItem>& items) {
  const std::vector<int> order = entries_in_list_order(table);
  std::vector<std::size_t> place(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) place[static_cast<std::size_t>(order[k])] = k;
  std::vector<ListItem> by_entry(items.size());
  counting_sort(items, by_entry, order.size(), [&place](const ListItem& item) {
    return place[static_cast<std::size_t>(item.entry_index)];
  });
  counting_sort(by_entry, items, SECTION_COUNT,
                [](const ListItem& item) { return static_cast<std::size_t>(item.section); });
}

}  // namespace quorbel
