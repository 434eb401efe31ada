// Small tables of ROM entries for the tests of the list order and the two
// launcher files.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/rom_table.h"
#include "support/launcher_files.h"

namespace quorbel::testing {

struct Rom {
  std::string path;  // 8.3 path as the list stores it
  std::string name;
  int size_kib = 0;
};

// An entry as the scan makes it: the name cut to the 102-byte field.
inline RomEntry make_entry(std::string_view path, std::string_view name, int size_kib) {
  RomEntry entry;
  path.substr(0, sizeof entry.short_path - 1).copy(entry.short_path, sizeof entry.short_path - 1);
  name.substr(0, DISPLAY_NAME_SIZE).copy(entry.display_name, DISPLAY_NAME_SIZE);
  entry.size_kib = size_kib;
  return entry;
}

// Appends an entry as the scan makes it, next in scan order.
inline void add_scanned(RomTable& table, std::string_view path, std::string_view name, int size_kib) {
  RomEntry entry = make_entry(path, name, size_kib);
  entry.scan_index = static_cast<int>(table.count());
  push_rom_entry(table, entry);
}

// Entries in scan order: scan_index is each one's position.
inline RomTable table_of(std::span<const Rom> roms) {
  RomTable table;
  for (const Rom& rom : roms) add_scanned(table, rom.path, rom.name, rom.size_kib);
  return table;
}

inline RomTable table_of(std::initializer_list<Rom> roms) {
  return table_of(std::span<const Rom>(roms.begin(), roms.size()));
}

}  // namespace quorbel::testing
