/*
 * Builds a fixed table of ten varied ROMs followed by a numbered series, the same for the same
 * count on every call.
 */
#include "sample_list.h"

#include <cstdio>
#include <string>
#include <vector>

#include "launcher_files.h"

namespace quorbel::fuzz {

RomTable sample_table(int alpha_count) {
  std::vector<testing::Rom> entries = {
      {"ZAP.ROM", "Zap", 32},
      {"ROMS\\GAME1.ROM", "The Game", 16},
      {"ROMS\\GAME2.ROM", "game two", 8},
      {"ROMS\\SUBDIR01\\SUBDIR02\\GAME.ROM", std::string(80, 'G'), 48},
      {"ROMS\\1942.ROM", "1942", 128},
      {"ROMS\\ELITE.ROM", "\xC9lite", 64},
      {"ROMS\\KNIGHT.ROM", "Bat Knight", 65535},
      {"ROMS\\MIXED~1.ROM", "mixed case", 0},
      {"ROMS\\QBERT.ROM", "", 1},
      {"ROMS\\LONG.ROM", std::string(DISPLAY_NAME_SIZE, 'L'), 2},
  };
  // The number keeps each path distinct and is also the size: i = 7 gives ROMS\A\A007.ROM, "Alpha
  // 007", 7. A count of zero adds none.
  for (int i = 1; i <= alpha_count; ++i) {
    char path[32];
    char name[24];
    std::snprintf(path, sizeof path, "ROMS\\A\\A%03d.ROM", i);
    std::snprintf(name, sizeof name, "Alpha %03d", i);
    entries.push_back({path, name, i});
  }
  return testing::table_of(entries);
}

}  // namespace quorbel::fuzz
