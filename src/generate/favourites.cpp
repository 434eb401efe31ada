#include "generate/favourites.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/little_endian.h"
#include "common/text_encoding.h"

namespace quorbel {

namespace {

constexpr char MAGIC[4] = {'V', 'R', 'X', 'F'};
constexpr std::size_t PATH_FIELD_SIZE = 32;
constexpr std::size_t NAME_LIMIT = 68;
constexpr std::uint8_t NO_CURRENT_ROM = 0xFF;
constexpr int MAX_STORED_POSITION = 255;

// Header fields.
constexpr std::size_t KEEP_BYTE_4 = 4;
constexpr std::size_t ENTRY_COUNT_AT = 5;
constexpr std::size_t CURRENT_SECTION_AT = 6;
constexpr std::size_t CURRENT_POSITION_AT = 7;
constexpr std::size_t KEEP_BYTE_8 = 8;
constexpr std::size_t CURRENT_PATH_AT = 10;

// Entry fields.
constexpr std::size_t SIZE_AT = 32;
constexpr std::size_t KEEP_BYTE_34 = 34;
constexpr std::size_t SECTION_AT = 35;
constexpr std::size_t POSITION_AT = 36;
constexpr std::size_t NAME_AT = 37;

struct Place {
  int section = 0;
  int position = 0;
};

// Where an entry's lines stand in the new list: one place, or two in
// different sections, in the order of the lines.
struct Places {
  Place place[2];
  int count = 0;

  // The line in the section the launcher had it in, or else the first one.
  const Place& choose(int old_section) const {
    return count > 1 && place[1].section == old_section ? place[1] : place[0];
  }
};

std::vector<Places> places_of(const RomTable& table, std::span<const ListItem> items) {
  std::vector<Places> places(table.count());
  int next_position[SECTION_COUNT] = {};
  for (const ListItem& item : items) {
    Places& p = places[static_cast<std::size_t>(item.entry_index)];
    const int position = next_position[item.section]++;
    if (p.count < 2) p.place[p.count++] = {item.section, position};
  }
  return places;
}

// A 32-byte path field as the table spells paths: cut at its first zero and
// upper-cased (the launcher may have stored it in lower case).
struct PathKey {
  char text[PATH_FIELD_SIZE + 1] = {};

  explicit PathKey(const std::uint8_t* field) {
    std::memcpy(text, field, PATH_FIELD_SIZE);
    to_upper_inplace(text);
  }
  std::string_view view() const { return text; }
};

void put_place(std::uint8_t* section, std::uint8_t* position, const Place& place) {
  *section = static_cast<std::uint8_t>(place.section);
  *position = static_cast<std::uint8_t>(std::min(place.position, MAX_STORED_POSITION));
}

// One old favourite that stays: its record and where it goes.
struct Kept {
  const std::uint8_t* old_entry;
  int entry_index;
  Place place;
};

}  // namespace

ByteBuffer rebuild_favourites(const std::uint8_t* old_data, std::size_t old_size,
                              const RomTable& table, std::span<const ListItem> items,
                              int* kept_out, int* removed_out) {
  *kept_out = 0;
  *removed_out = 0;
  if (old_size < FAV_HEADER_SIZE || std::memcmp(old_data, MAGIC, sizeof MAGIC) != 0) return {};
  // Only whole entries count, and the launcher keeps at most 64.
  const std::size_t read_count =
      std::min<std::size_t>({old_data[ENTRY_COUNT_AT], FAV_MAX_ENTRIES_READ,
                             (old_size - FAV_HEADER_SIZE) / FAV_ENTRY_SIZE});
  const std::uint8_t old_current_section = old_data[CURRENT_SECTION_AT];
  if (old_current_section == NO_CURRENT_ROM && read_count == 0) return {};

  const PathIndex index(table);
  const std::vector<Places> places = places_of(table, items);
  // The table index of the entry a path field names, or -1 when it has no line.
  auto listed = [&](const PathKey& key) {
    const int found = index.find(key.view());
    return found >= 0 && places[static_cast<std::size_t>(found)].count > 0 ? found : -1;
  };

  std::vector<Kept> kept;
  kept.reserve(read_count);
  for (std::size_t j = 0; j < read_count; ++j) {
    const std::uint8_t* old_entry = old_data + FAV_HEADER_SIZE + FAV_ENTRY_SIZE * j;
    const int found = listed(PathKey(old_entry));
    if (found < 0) continue;
    kept.push_back({old_entry, found, places[static_cast<std::size_t>(found)].choose(old_entry[SECTION_AT])});
  }

  ByteBuffer out = ByteBuffer::zeroed(FAV_HEADER_SIZE + FAV_ENTRY_SIZE * kept.size());
  std::uint8_t* const header = out.data();
  std::memcpy(header, MAGIC, sizeof MAGIC);
  header[KEEP_BYTE_4] = old_data[KEEP_BYTE_4];
  header[ENTRY_COUNT_AT] = static_cast<std::uint8_t>(kept.size());
  header[CURRENT_SECTION_AT] = NO_CURRENT_ROM;
  if (old_current_section != NO_CURRENT_ROM) {
    const PathKey current(old_data + CURRENT_PATH_AT);
    const int found = current.view().empty() ? -1 : listed(current);
    if (found >= 0) {
      put_place(header + CURRENT_SECTION_AT, header + CURRENT_POSITION_AT,
                places[static_cast<std::size_t>(found)].choose(old_current_section));
      header[KEEP_BYTE_8] = old_data[KEEP_BYTE_8];
      std::memcpy(header + CURRENT_PATH_AT, current.text, current.view().size());
    }
  }

  for (std::size_t k = 0; k < kept.size(); ++k) {
    std::uint8_t* const entry = header + FAV_HEADER_SIZE + FAV_ENTRY_SIZE * k;
    const RomEntry& rom = table.entries[static_cast<std::size_t>(kept[k].entry_index)];
    const std::string_view path = short_path_of(rom);
    std::memcpy(entry, path.data(), path.size());
    put_u16(entry + SIZE_AT, static_cast<std::uint32_t>(rom.size_kib));
    entry[KEEP_BYTE_34] = kept[k].old_entry[KEEP_BYTE_34];
    put_place(entry + SECTION_AT, entry + POSITION_AT, kept[k].place);
    const std::string_view name = display_name_of(rom).substr(0, NAME_LIMIT);
    std::memcpy(entry + NAME_AT, name.data(), name.size());
  }

  *kept_out = static_cast<int>(kept.size());
  *removed_out = static_cast<int>(read_count - kept.size());
  return out;
}

}  // namespace quorbel
