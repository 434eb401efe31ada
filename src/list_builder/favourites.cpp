#include "list_builder/favourites.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The few paths that favourites look for, each with the first entry of the
// table of its path and that entry's places: one pass over the table and one
// over the lines, where an index of the whole table would cost more than the
// lookups it serves.
class Wanted {
 public:
  // An empty path, or one that no entry can hold, is found nowhere.
  explicit Wanted(const std::vector<std::string_view>& paths) {
    for (const std::string_view path : paths) {
      if (path.empty() || path.size() > sizeof(RomEntry::short_path)) continue;
      RomEntry entry;
      path.copy(entry.short_path, sizeof entry.short_path);
      paths_.entries.push_back(entry);
    }
    index_.emplace(paths_);
    at_.resize(paths_.count());
  }

  void find_in(const RomTable& table, std::span<const ListItem> items) {
    std::vector<bool> wanted(table.count(), false);
    for (std::size_t j = 0; j < table.count(); ++j) {
      const std::optional<std::size_t> k = index_->find(short_path_of(table.entries[j]));
      if (!k || at_[*k].entry) continue;
      at_[*k].entry = j;
      wanted[j] = true;
    }
    int next_position[SECTION_COUNT] = {};
    for (const ListItem& item : items) {
      const int position = next_position[item.section]++;
      const auto entry = static_cast<std::size_t>(item.entry_index);
      if (!wanted[entry]) continue;
      for (Found& found : at_)
        if (found.entry == entry && found.places.count < 2)
          found.places.place[found.places.count++] = {item.section, position};
    }
  }

  // The table index of the entry of a path and its places, for a path that
  // has a line; null otherwise.
  std::pair<std::size_t, const Places*> listed(std::string_view path) const {
    const std::optional<std::size_t> k = path.empty() ? std::nullopt : index_->find(path);
    if (!k || !at_[*k].entry || at_[*k].places.count == 0) return {0, nullptr};
    return {*at_[*k].entry, &at_[*k].places};
  }

 private:
  struct Found {
    std::optional<std::size_t> entry;
    Places places;
  };
  RomTable paths_;
  std::optional<PathIndex> index_;  // sees into paths_
  std::vector<Found> at_;           // one per entry of paths_
};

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

  // Each favourite's path as the table spells paths, then where it leads:
  // itself, or where followed sends it (empty: nowhere). The current ROM's last.
  std::vector<std::string> keys;
  keys.reserve(read_count + 1);
  for (std::size_t j = 0; j < read_count; ++j) keys.push_back(path_key(old.entries[j].path));
  keys.push_back(path_key(old.current_path));
  std::vector<std::string_view> targets;
  targets.reserve(keys.size());
  for (const std::string& key : keys) {
    std::string_view target = key;
    if (followed != nullptr)
      if (const auto moved = followed->find(key); moved != followed->end()) target = moved->second;
    targets.push_back(target);
  }
  Wanted wanted(targets);
  wanted.find_in(table, items);

  FavouritesFile out;
  out.byte4 = old.byte4;
  if (old.current_section != FAV_NO_CURRENT_ROM) {
    if (const auto [found, places] = wanted.listed(targets.back()); places != nullptr) {
      const Place& place = places->choose(old.current_section);
      out.current_section = place.section;
      out.current_position = place.position;
      out.byte8 = old.byte8;
      out.current_path = std::string(short_path_of(table.entries[found]));
    }
  }

  out.entries.reserve(read_count);
  for (std::size_t j = 0; j < read_count; ++j) {
    const Favourite& old_entry = old.entries[j];
    const auto [found, places] = wanted.listed(targets[j]);
    if (places == nullptr) continue;
    const RomEntry& rom = table.entries[found];
    const Place& place = places->choose(old_entry.section);
    out.entries.push_back({std::string(short_path_of(rom)), static_cast<unsigned>(rom.size_kib),
                           old_entry.byte34, place.section, place.position,
                           std::string(display_name_of(rom))});
  }

  const int kept = static_cast<int>(out.entries.size());
  return RebuiltFavourites{encode_favourites_file(out), kept, static_cast<int>(read_count) - kept};
}

}  // namespace quorbel
