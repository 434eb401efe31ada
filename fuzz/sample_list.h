// The fixed new list that fuzzed favourites and merges are run against: ROMs
// with one line and with two, a 31-byte path, names of 80 and of 102 bytes, an
// empty name, and `alpha_count` ROMs in section A (past 255 lines by default).
#pragma once

#include "formats/rom_table.h"

namespace quorbel::fuzz {

// The table as a scan would give it (scan_index = index).
RomTable sample_table(int alpha_count = 300);

}  // namespace quorbel::fuzz
