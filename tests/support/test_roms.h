// Small tables of ROM entries for the tests of the list order, the index by
// 8.3 path and the two launcher files.
#pragma once

#include <initializer_list>
#include <random>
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
inline void add_scanned(RomTable& table, std::string_view path, std::string_view name,
                        int size_kib) {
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

// Paths of up to three parts from a small alphabet, in scan order, so that
// folders repeat and some paths are equal; names of one character.
inline RomTable random_table(std::mt19937& random, int count) {
  const char letters[] = "AB_Z9";
  std::uniform_int_distribution<int> letter(0, 4);
  std::uniform_int_distribution<int> parts(1, 3);
  std::uniform_int_distribution<int> length(1, 4);
  RomTable table;
  for (int i = 0; i < count; ++i) {
    std::string path;
    const int part_count = parts(random);
    for (int p = 0; p < part_count; ++p) {
      if (p > 0) path += '\\';
      for (int k = length(random); k > 0; --k) path += letters[letter(random)];
    }
    path += ".ROM";
    add_scanned(table, path, std::string(1, "aZ1\xC9 q"[letter(random)]), 1);
  }
  return table;
}

}  // namespace quorbel::testing
