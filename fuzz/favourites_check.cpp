/*
 * Rebuilds the input as a favourites file against one fixed sample list and compares the result,
 * byte by byte, with what the input and the list call for. It first settles whether the input is a
 * favourites file at all and how many entries count, then tests the header, then steps through old
 * and kept entries side by side. The indexes built from the sample list are made on the first call
 * and shared by later ones. The answer is the first broken property, or an empty string.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "checks.h"
#include "common/text_encoding.h"
#include "list_builder/favourites.h"
#include "launcher_files.h"
#include "sample_list.h"

namespace quorbel::fuzz {

namespace {

// The sample list once: its table, its lines, and for every (section,
// position) the entry whose line stands there.
struct Fixture {
  // The table must stay declared before the items, which are built from it during initialisation.
  RomTable table = sample_table();
  std::vector<ListItem> items = sorted_items(table, ListedUnder::both_initials);
  std::map<std::pair<int, int>, int> line_at;
  std::map<std::string, int> entry_of_path;
  std::map<std::pair<int, int>, bool> entry_in_section;

  Fixture() {
    int position[SECTION_COUNT] = {};
    for (const ListItem& item : items) {
      // Positions count from 0 within each section, in list order: the third item of section 2 is
      // found under {2, 2}. The other map is keyed the other way round, entry first.
      line_at[{item.section, position[item.section]++}] = item.entry_index;
      entry_in_section[{item.entry_index, item.section}] = true;
    }
    for (std::size_t i = 0; i < table.count(); ++i)
      entry_of_path[table.entries[i].short_path] = static_cast<int>(i);
  }

  // Whether entry has a line at the stored place (255 stands for 255 and
  // beyond), in the old section when it has a line there.
  bool has_line(int entry, int old_section, int section, int stored_position) const {
    // A ROM with a line in its old section must stay there: with lines in sections 0 and 2 and old
    // section 2, a place in section 0 is wrong. If the old section has no line of it, another
    // section may do.
    if (section != old_section && entry_in_section.count({entry, old_section})) return false;
    if (stored_position < 255) {
      auto it = line_at.find({section, stored_position});
      return it != line_at.end() && it->second == entry;
    }
    // Pairs sort by section first, so this starts at position 255 of the section and ends where
    // the next section begins.
    for (auto it = line_at.lower_bound({section, 255});
         it != line_at.end() && it->first.first == section; ++it)
      if (it->second == entry) return true;
    return false;
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

// The 32-byte path field as a key: cut at its first zero, upper-cased.
std::string path_key(const std::uint8_t* field) {
  // One byte more than the field, so that a path filling all 32 bytes still ends in a zero.
  char key[33] = {};
  std::memcpy(key, field, 32);
  to_upper_inplace(key);
  return key;
}

// A path field as written: the path, then zeros to the end of the field.
bool is_clean_path_field(const std::uint8_t* field, const std::string& path) {
  // At most 31 bytes, so at least one zero ends the field. The path passed in is upper-cased, so a
  // field with small letters in it fails here.
  if (path.size() > 31 || std::memcmp(field, path.data(), path.size()) != 0) return false;
  return std::all_of(field + path.size(), field + 32, [](std::uint8_t b) { return b == 0; });
}

// Tests one written entry against the list: path in bytes 0 to 31, size in 32 and 33 with the low
// byte first, section in 35, position in 36, name from 37 on. Byte 34 is compared by the caller,
// which has the old entry at hand.
std::string check_entry(const Fixture& f, const std::uint8_t* entry, int old_section, int k) {
  std::string at = "kept entry " + std::to_string(k) + ": ";
  std::string path = path_key(entry);
  auto found = f.entry_of_path.find(path);
  if (found == f.entry_of_path.end() || !is_clean_path_field(entry, path))
    return at + "path is no line of the list";
  const RomEntry& rom = f.table.entries[found->second];
  if ((entry[32] | (entry[33] << 8)) != rom.size_kib) return at + "size is not the list's";
  if (!f.has_line(found->second, old_section, entry[35], entry[36]))
    return at + "place is not the ROM's line";
  // In an entry of 106 bytes, 37 + 68 = 105 leaves one byte for a closing zero.
  std::string_view name = display_name_of(rom).substr(0, 68);
  if (std::memcmp(entry + 37, name.data(), name.size()) != 0) return at + "name is not the list's";
  if (!std::all_of(entry + 37 + name.size(), entry + FAV_ENTRY_SIZE,
                   [](std::uint8_t b) { return b == 0; }))
    return at + "name not followed by zeros";
  return {};
}

}  // namespace

std::string check_favourites(std::span<const std::uint8_t> data) {
  const Fixture& f = fixture();
  const Result<RebuiltFavourites> rebuilt = rebuild_favourites(data, f.table, f.items);

  // The size is tested first; the header bytes read further down rely on it.
  bool is_favourites = data.size() >= FAV_HEADER_SIZE && std::memcmp(data.data(), "VRXF", 4) == 0;
  if (!rebuilt)
    return is_favourites || rebuilt.status().fault() != Fault::damaged
               ? "a favourites file refused as damaged"
               : "";
  if (!is_favourites) return "bytes that are no favourites file taken for one";
  // The smallest of three counts holds: the count byte, the reader's limit and the whole entries
  // present. A count byte of 200 over three entries gives no more than 3, and a part of an entry
  // at the end is left out by the division.
  const std::size_t read = std::min<std::size_t>(
      {data[5], FAV_MAX_ENTRIES_READ, (data.size() - FAV_HEADER_SIZE) / FAV_ENTRY_SIZE});
  const bool nothing_to_write = data[6] == 0xFF && read == 0;
  const int kept = rebuilt->kept;
  const int removed = rebuilt->removed;

  if (!rebuilt->bytes) {
    if (kept != 0 || removed != 0) return "no bytes with non-zero counts";
    return nothing_to_write ? "" : "no bytes for a favourites file with something in it";
  }
  if (nothing_to_write) return "bytes returned for input that holds no favourites";
  const ByteBuffer& out = *rebuilt->bytes;
  // Negative counts are ruled out before the cast, which would turn them into huge numbers.
  if (kept < 0 || removed < 0 || static_cast<std::size_t>(kept + removed) != read)
    return "kept " + std::to_string(kept) + " + removed " + std::to_string(removed) +
           " is not the " + std::to_string(read) + " entries read";
  if (out.size() != FAV_HEADER_SIZE + FAV_ENTRY_SIZE * static_cast<std::size_t>(kept))
    return "size " + std::to_string(out.size()) + " for " + std::to_string(kept) + " kept";

  const std::uint8_t* header = out.data();
  if (std::memcmp(header, "VRXF", 4) != 0 || header[4] != data[4] || header[5] != kept)
    return "header magic, byte 4 or count wrong";
  if (header[9] != 0 ||
      !std::all_of(header + 42, header + 48, [](std::uint8_t b) { return b == 0; }))
    return "header padding not zero";
  // 0xFF in byte 6 means no current ROM. That is right only if the old header had none either, or
  // named a ROM that the list lacks.
  if (header[6] == 0xFF) {
    if (!std::all_of(header + 7, header + 48, [](std::uint8_t b) { return b == 0; }))
      return "no current ROM, yet header bytes 7 to 47 are not zero";
    if (data[6] != 0xFF && f.entry_of_path.count(path_key(data.data() + 10)))
      return "the current ROM is listed but was dropped";
  } else {
    std::string path = path_key(header + 10);
    auto found = f.entry_of_path.find(path);
    if (found == f.entry_of_path.end() || !is_clean_path_field(header + 10, path) ||
        !f.has_line(found->second, data[6], header[6], header[7]))
      return "current ROM does not point at its line";
    // Paths are compared upper-cased, so a change of case alone is no difference. Byte 8 is
    // carried over from the old header.
    if (path != path_key(data.data() + 10) || header[8] != data[8])
      return "current ROM is not the old one";
  }

  // Kept entries are the old ones whose ROM is listed, in their old order.
  int k = 0;
  for (std::size_t j = 0; j < read; ++j) {
    const std::uint8_t* old_entry = data.data() + FAV_HEADER_SIZE + FAV_ENTRY_SIZE * j;
    // Only listed entries move k on, so an unlisted one leaves no gap, and a ROM entered twice
    // must be kept twice.
    if (f.entry_of_path.count(path_key(old_entry)) == 0) continue;
    if (k >= kept) return "a listed favourite was dropped";
    const std::uint8_t* entry = out.data() + FAV_HEADER_SIZE + FAV_ENTRY_SIZE * k;
    if (path_key(entry) != path_key(old_entry) || entry[34] != old_entry[34])
      return "kept entry " + std::to_string(k) + " is not the next listed favourite";
    if (std::string broken = check_entry(f, entry, old_entry[35], k); !broken.empty())
      return broken;
    ++k;
  }
  // The loop stops at a kept entry too few, so a difference here means entries left over.
  return k == kept ? "" : "more entries kept than favourites listed";
}

}  // namespace quorbel::fuzz
