#include "sample_list.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace quorbel::fuzz {

namespace {

void add(RomTable& table, std::string_view path, std::string_view name, int size_kib) {
  RomEntry entry;
  path.copy(entry.short_path, sizeof entry.short_path - 1);
  name.copy(entry.display_name, sizeof entry.display_name);
  entry.size_kib = size_kib;
  entry.scan_index = static_cast<int>(table.count());
  push_rom_entry(table, entry);
}

}  // namespace

RomTable sample_table() {
  RomTable table;
  add(table, "ZAP.ROM", "Zap", 32);
  add(table, "ROMS\\GAME1.ROM", "The Game", 16);
  add(table, "ROMS\\GAME2.ROM", "game two", 8);
  add(table, "ROMS\\SUBDIR01\\SUBDIR02\\GAME.ROM", std::string(80, 'G'), 48);
  add(table, "ROMS\\1942.ROM", "1942", 128);
  add(table, "ROMS\\ELITE.ROM", "\xC9lite", 64);
  add(table, "ROMS\\KNIGHT.ROM", "Bat Knight", 65535);
  add(table, "ROMS\\MIXED~1.ROM", "mixed case", 0);
  add(table, "ROMS\\QBERT.ROM", "", 1);
  add(table, "ROMS\\LONG.ROM", std::string(DISPLAY_NAME_SIZE, 'L'), 2);
  for (int i = 1; i <= 300; ++i) {
    char path[32];
    char name[16];
    std::snprintf(path, sizeof path, "ROMS\\A\\A%03d.ROM", i);
    std::snprintf(name, sizeof name, "Alpha %03d", i);
    add(table, path, name, i);
  }
  return table;
}

std::vector<ListItem> sorted_items(const RomTable& table, int short_initial) {
  std::vector<ListItem> items = build_list_items(table, short_initial);
  sort_list_items(table, items);
  return items;
}

}  // namespace quorbel::fuzz
