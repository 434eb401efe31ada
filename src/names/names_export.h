// The display names of a list as a spreadsheet: one CSV row per ROM.
#pragma once

#include <string>
#include <string_view>

#include "formats/rom_table.h"

namespace quorbel {

inline constexpr std::string_view NAMES_COLUMN_PATH = "path";
inline constexpr std::string_view NAMES_COLUMN_SIZE = "size_kib";
inline constexpr std::string_view NAMES_COLUMN_NAME = "name";

// UTF-8 with a byte-order mark (spreadsheet programs on Windows then read the
// accents right), CR LF, the header path,size_kib,name and one row per entry
// in table order, the names converted from Windows-1252. Paths and names are
// quoted, so that a spreadsheet told to keep quoted fields as text keeps
// them, and written as spreadsheet_safe_text has them, so that none is taken
// for a formula.
std::string names_csv(const RomTable& entries);

}  // namespace quorbel
