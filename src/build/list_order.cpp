/*
 * Sorts ROM entries into the lettered sections of a list and looks entries up by their 8.3 path. A
 * compile-time table maps a text's first non-blank byte to a section; build_list_items uses it to
 * make the items, and sort_list_items then orders them through compare_list_items. Items and
 * indexes hold positions in the RomTable rather than copies, so they hold good only while its
 * entries keep their places. The path index is separate: sort_by_short_path builds it and
 * find_in_sorted searches it.
 */
#include "build/list_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace quorbel {

namespace {

// Section of every first byte (Windows-1252): letters, and the accented
// capitals and small letters under the letter they carry.
constexpr std::array<std::uint8_t, 256> make_section_table() {
  // Zero-filled, so digits, punctuation and any byte not set below fall in section 0.
  std::array<std::uint8_t, 256> table{};
  for (int b = 'A'; b <= 'Z'; ++b) table[b] = static_cast<std::uint8_t>(b - 0x40);
  for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<std::uint8_t>(b - 0x60);
  struct Run {
    int first;
    int last;
    std::uint8_t section;
  };
  // Capitals only, since the loop adds 0x20 for the small letters: 0xC9 lies in the run of section
  // 5, and so 0xE9 gets 5 too.
  constexpr Run runs[] = {
      {0xC0, 0xC5, 1}, {0xC7, 0xC7, 3},  {0xC8, 0xCB, 5},  {0xCC, 0xCF, 9},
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

// The search stops at the field's size, so a path that fills the field without a NUL is taken
// whole.
std::string_view path_of(const RomEntry& entry) {
  const void* end = std::memchr(entry.short_path, 0, sizeof entry.short_path);
  return {entry.short_path, end ? static_cast<std::size_t>(static_cast<const char*>(end) -
                                                           entry.short_path)
                                : sizeof entry.short_path};
}

// Bytes before the last "\", or 0 when the path lies in the program folder.
std::size_t folder_length(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? 0 : slash;
}

// The C locale's tolower: only A to Z change, so "_" stays below every letter.
unsigned char fold(char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

}  // namespace

// Leading blanks are skipped and the next byte alone decides: "  Zed" gives 26, while an empty or
// all-blank text gives 0.
int section_of(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    if (!is_blank(byte)) return SECTION_OF_BYTE[byte];
  }
  return 0;
}

std::vector<ListItem> build_list_items(const RomTable& table, int short_initial) {
  std::vector<ListItem> items;
  items.reserve(2 * table.count());
  for (std::size_t j = 0; j < table.count(); ++j) {
    const RomEntry& entry = table.entries[j];
    const int index = static_cast<int>(j);
    const int name_section = section_of(display_name_of(entry));
    items.push_back({name_section, index});
    if (short_initial == 0) continue;
    const std::string_view path = path_of(entry);
    const std::size_t slash = path.rfind('\\');
    const int file_section =
        section_of(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // An entry therefore never has two lines in the same section.
    if (file_section != name_section) items.push_back({file_section, index});
  }
  return items;
}

int compare_list_items(const RomTable& table, const ListItem& a, const ListItem& b) {
  if (a.section != b.section) return a.section < b.section ? -1 : 1;
  const RomEntry& ea = table.entries[static_cast<std::size_t>(a.entry_index)];
  const RomEntry& eb = table.entries[static_cast<std::size_t>(b.entry_index)];
  const std::string_view pa = path_of(ea);
  const std::string_view pb = path_of(eb);
  const std::size_t fa = folder_length(pa);
  const std::size_t fb = folder_length(pb);
  for (std::size_t i = 0, common = std::min(fa, fb); i < common; ++i) {
    const unsigned char ca = fold(pa[i]);
    const unsigned char cb = fold(pb[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // One folder is the start of the other, and the shorter goes first: "R" (1) before "R\SUB" (5).
  if (fa != fb) return fa < fb ? -1 : 1;
  if (ea.scan_index != eb.scan_index) return ea.scan_index < eb.scan_index ? -1 : 1;
  // Exact bytes settle what is left, such as folders that differ only in letter case.
  return pa.compare(pb);
}

void sort_list_items(const RomTable& table, std::vector<ListItem>& items) {
  std::sort(items.begin(), items.end(), [&table](const ListItem& a, const ListItem& b) {
    return compare_list_items(table, a, b) < 0;
  });
}

std::vector<int> sort_by_short_path(const RomTable& table) {
  std::vector<int> index(table.count());
  std::iota(index.begin(), index.end(), 0);
  std::sort(index.begin(), index.end(), [&table](int a, int b) {
    return path_of(table.entries[static_cast<std::size_t>(a)]) <
           path_of(table.entries[static_cast<std::size_t>(b)]);
  });
  return index;
}

// The index must be in the byte order sort_by_short_path gives for this same table, as each step
// drops half on that order. Letter case counts, and among equal paths whichever is probed first is
// returned.
int find_in_sorted(const RomTable& table, std::span<const int> index, const char* key) {
  const std::string_view wanted(key);
  std::ptrdiff_t lo = 0;
  // Signed, so that an empty index starts with hi at -1 and skips the loop.
  std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(index.size()) - 1;
  while (lo <= hi) {
    const std::ptrdiff_t mid = (lo + hi) / 2;
    const int candidate = index[static_cast<std::size_t>(mid)];
    const int order = wanted.compare(path_of(table.entries[static_cast<std::size_t>(candidate)]));
    if (order == 0) return candidate;
    if (order < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

}  // namespace quorbel
