#include "list_builder/favourites.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "formats/path_index.h"

namespace quorbel {

namespace {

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

// A path as the table spells paths: upper case (the launcher may have
// stored it in lower case).
std::string path_key(const std::string& path) {
  std::string key = path;
  to_upper_inplace(key.data());
  return key;
}

}  // namespace

Result<RebuiltFavourites> rebuild_favourites(std::span<const std::uint8_t> old_bytes,
                                             const RomTable& table, std::span<const ListItem> items,
                                             const FollowedPaths* followed) {
  Result<FavouritesFile> decoded = decode_favourites_file(old_bytes);
  if (!decoded) return decoded.status();
  const FavouritesFile& old = *decoded;
  // The launcher keeps at most 64.
  const std::size_t read_count = std::min<std::size_t>(old.entries.size(), FAV_MAX_ENTRIES_READ);
  if (old.current_section == FAV_NO_CURRENT_ROM && read_count == 0) return RebuiltFavourites{};

  const PathIndex index(table);
  const std::vector<Places> places = places_of(table, items);
  // The table index of the entry a path's favourite goes to, or nothing
  // when it has no line.
  auto listed = [&](const std::string& key) -> std::optional<std::size_t> {
    std::string_view path = key;
    if (followed != nullptr)
      if (const auto moved = followed->find(key); moved != followed->end()) path = moved->second;
    if (path.empty()) return std::nullopt;
    const std::optional<std::size_t> found = index.find(path);
    return found && places[*found].count > 0 ? found : std::nullopt;
  };

  FavouritesFile out;
  out.byte4 = old.byte4;
  if (old.current_section != FAV_NO_CURRENT_ROM) {
    const std::string current = path_key(old.current_path);
    const std::optional<std::size_t> found = current.empty() ? std::nullopt : listed(current);
    if (found) {
      const Place& place = places[*found].choose(old.current_section);
      out.current_section = place.section;
      out.current_position = place.position;
      out.byte8 = old.byte8;
      out.current_path = std::string(short_path_of(table.entries[*found]));
    }
  }

  out.entries.reserve(read_count);
  for (std::size_t j = 0; j < read_count; ++j) {
    const Favourite& old_entry = old.entries[j];
    const std::optional<std::size_t> found = listed(path_key(old_entry.path));
    if (!found) continue;
    const RomEntry& rom = table.entries[*found];
    const Place& place = places[*found].choose(old_entry.section);
    out.entries.push_back({std::string(short_path_of(rom)), static_cast<unsigned>(rom.size_kib),
                           old_entry.byte34, place.section, place.position,
                           std::string(display_name_of(rom))});
  }

  const int kept = static_cast<int>(out.entries.size());
  return RebuiltFavourites{encode_favourites_file(out), kept, static_cast<int>(read_count) - kept};
}

}  // namespace quorbel
