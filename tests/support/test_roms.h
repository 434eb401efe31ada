// Small tables of ROM entries and byte vectors for the tests of the list
// order and the two launcher files.
#pragma once

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formats/rom_table.h"

namespace quorbel::test_roms {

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

// Bytes written as hexadecimal pairs; blanks and line breaks are ignored.
inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  int high = -1;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return bytes;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace quorbel::test_roms
