// Small tables of ROM entries for the tests of the list order and the two
// launcher files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formats/rom_table.h"
#include "support/launcher_files.h"

namespace quorbel::testing {

struct Rom {
  std::string_view path;
  std::string_view name;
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

// Entries in scan order: scan_index is each one's position.
inline RomTable table_of(std::initializer_list<Rom> roms) {
  RomTable table;
  for (const Rom& rom : roms) {
    RomEntry entry = make_entry(rom.path, rom.name, rom.size_kib);
    entry.scan_index = static_cast<int>(table.count());
    push_rom_entry(table, entry);
  }
  return table;
}

}  // namespace quorbel::testing
