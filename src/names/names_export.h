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
// in table order, the names converted from Windows-1252.
std::string names_csv(const RomTable& entries);

}  // namespace quorbel
