/*
 * Makes list lines, encoded lists and old favourites files in memory from a table or a few given
 * values. The first two go through the project's own list functions, sorting before encoding,
 * while the favourites are laid out byte by byte.
 */
#include "launcher_files.h"

#include <algorithm>

#include "formats/romlist_format.h"

namespace quorbel::fuzz {

std::vector<ListItem> sorted_items(const RomTable& table, ListedUnder listed) {
  std::vector<ListItem> items = build_list_items(table, listed);
  sort_list_items(table, items);
  return items;
}

Bytes encode_list(const RomTable& table, bool short_initial) {
  ByteBuffer encoded = encode_rom_list(table, sorted_items(table, listed_under(short_initial)));
  return {encoded.bytes().begin(), encoded.bytes().end()};
}

Bytes old_favourites(std::uint8_t current_section, std::string_view current_path,
                     std::span<const OldFavourite> entries, int count_byte) {
  constexpr std::size_t header = 48;
  constexpr std::size_t entry_size = 106;
  constexpr std::string_view stale_name = "old name";
  // Zeros throughout, so the bytes after a path or name need no further care. A path must fit its
  // 32-byte field: from byte 10 in the header, from byte 0 in an entry.
  Bytes out(header + entry_size * entries.size(), 0);
  std::copy_n("VRXF", 4, out.begin());
  out[4] = 1;
  // A count of 200 given with three entries makes a header that claims more than the file holds.
  out[5] = static_cast<std::uint8_t>(count_byte < 0 ? entries.size()
                                                    : static_cast<std::size_t>(count_byte));
  out[6] = current_section;
  out[7] = 3;
  out[8] = 7;
  std::copy(current_path.begin(), current_path.end(), out.begin() + 10);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto at = out.begin() + static_cast<std::ptrdiff_t>(header + entry_size * i);
    std::copy(entries[i].path.begin(), entries[i].path.end(), at);
    at[32] = 0xFF;  // a stale size
    at[34] = static_cast<std::uint8_t>(i);
    at[35] = entries[i].section;
    at[36] = 9;
    std::copy(stale_name.begin(), stale_name.end(), at + 37);
  }
  return out;
}

}  // namespace quorbel::fuzz
