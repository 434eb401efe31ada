/*
 * Reads arbitrary bytes as a ROM list and compares the outcome with a small second reading of the
 * layout, which decides alone whether and how the file is damaged. A list that reads must keep the
 * table's rules, and must give the same entries after it is encoded and read again, with and
 * without the short initial. The result is the first broken rule, or an empty string.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "checks.h"
#include "formats/romlist_format.h"
#include "launcher_files.h"

namespace quorbel::fuzz {

namespace {

// Little-endian: bytes 2C 01 give 300. The caller has to make sure that at + 1 lies inside data.
unsigned read16(std::span<const std::uint8_t> data, std::size_t at) {
  return data[at] | (data[at + 1] << 8);
}

// What the format's layout alone decides, before any name is read: the
// detail of the damage, empty for a list that can be read.
std::string_view expected_layout_damage(std::span<const std::uint8_t> data) {
  constexpr std::string_view magic = "Korvaden Rom File List";
  if (data.size() < ROMLIST_FIXED_SIZE) return LIST_NOT_A_LIST_FILE;
  if (std::memcmp(data.data(), magic.data(), magic.size()) != 0) return LIST_NOT_A_LIST_FILE;
  unsigned lines = read16(data, 64);
  // Summed wider than 16 bits, so counts of 65535 and 1 make 65536 and do not pass for a total of
  // 0.
  unsigned sum = 0;
  for (int s = 0; s < SECTION_COUNT; ++s) sum += read16(data, 66 + 2 * s);
  if (sum != lines) return LIST_COUNTS_DO_NOT_ADD_UP;
  if (data.size() < ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * lines) return LIST_CUT_SHORT;
  // The size test above keeps this start inside data. Zeros after the line records are counted as
  // name ends: 3 lines with 2 zeros are damaged, with 4 they are not.
  std::size_t terminators = static_cast<std::size_t>(
      std::count(data.begin() + ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * lines, data.end(), 0));
  return terminators >= lines ? std::string_view() : LIST_NAME_WITHOUT_END;
}

using EntryMap = std::map<std::string, std::pair<std::string, int>>;

// No small letter a to z, but where it may be the second byte of a
// double-byte character (the byte after one of 0x80 or above).
bool raised_outside_double_bytes(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] >= 'a' && path[i] <= 'z') return false;
    // Skips the byte after a lead byte: 0x83 'a' passes, but 0x83 0x83 'a' does not, as the second
    // 0x83 is itself skipped.
    if (static_cast<unsigned char>(path[i]) >= 0x80) ++i;
  }
  return true;
}

// Path -> (name, size), or a description of the first broken invariant.
std::string collect_entries(const RomTable& table, EntryMap& out) {
  for (std::size_t i = 0; i < table.count(); ++i) {
    const RomEntry& e = table.entries[i];
    // Must come before the string is built, which would otherwise read past an unterminated array.
    const void* end = std::memchr(e.short_path, 0, sizeof e.short_path);
    if (end == nullptr) return "entry " + std::to_string(i) + ": path not terminated";
    std::string path(e.short_path);
    if (path.size() > 31) return "entry " + std::to_string(i) + ": path over 31 bytes";
    if (!raised_outside_double_bytes(path))
      return "entry " + std::to_string(i) + ": path not upper case: " + path;
    std::string_view name = display_name_of(e);
    if (name.size() > DISPLAY_NAME_SIZE) return "entry " + std::to_string(i) + ": name too long";
    if (e.size_kib < 0 || e.size_kib > 65535)
      return "entry " + std::to_string(i) + ": size out of range";
    if (e.scan_index != static_cast<int>(i)) return "entry " + std::to_string(i) + ": scan_index";
    if (!out.emplace(path, std::make_pair(std::string(name), e.size_kib)).second)
      return "path listed twice: " + path;
  }
  return {};
}

}  // namespace

std::string check_romlist_read(std::span<const std::uint8_t> data) {
  RomTable table;
  const Status result = read_rom_list(data.data(), data.size(), table);
  const std::string_view expected = expected_layout_damage(data);
  if (result.detail() != expected || result.ok() != expected.empty())
    return "result \"" + result.detail() + "\", expected \"" + std::string(expected) + "\"";
  if (!result) return table.count() == 0 ? "" : "failed read filled the table";

  EntryMap entries;
  if (std::string broken = collect_entries(table, entries); !broken.empty()) return broken;
  if (table.count() > read16(data, 64)) return "more entries than lines";

  for (int short_initial = 0; short_initial <= 1; ++short_initial) {
    std::vector<ListItem> items = sorted_items(table, listed_under(short_initial == 1));
    // Too many lines to encode under this layout; the other one may still fit.
    if (items.size() > static_cast<std::size_t>(MAX_LIST_LINES)) continue;
    ByteBuffer encoded = encode_rom_list(table, items);
    std::size_t expected_size = ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * items.size();
    // A name is stored once for each line, with its zero: a 5-byte name on two lines adds 12
    // bytes.
    for (const ListItem& item : items)
      expected_size += display_name_of(table.entries[item.entry_index]).size() + 1;
    if (encoded.size() != expected_size)
      return "encoded size " + std::to_string(encoded.size()) + ", expected " +
             std::to_string(expected_size);
    RomTable again;
    const Status again_result = read_rom_list(encoded.data(), encoded.size(), again);
    if (!again_result) return "re-encoded list unreadable: " + again_result.detail();
    EntryMap again_entries;
    if (std::string broken = collect_entries(again, again_entries); !broken.empty())
      return "re-encoded list: " + broken;
    // The maps ignore order, and scan_index is left out of them, since sorting the items may give
    // the entries new places.
    if (again_entries != entries)
      return "round trip changed the entries (short_initial " + std::to_string(short_initial) + ")";
  }
  return {};
}

}  // namespace quorbel::fuzz
