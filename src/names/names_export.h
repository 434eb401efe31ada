// The display names of a list as a spreadsheet: one CSV row per ROM.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "formats/rom_table.h"
#include "names/line_files.h"
#include "names/name_origins.h"

namespace quorbel {

inline constexpr std::string_view NAMES_COLUMN_PATH = "path";
inline constexpr std::string_view NAMES_COLUMN_SIZE = "size_kib";
inline constexpr std::string_view NAMES_COLUMN_NAME = "name";
// The long name of the entry's file, so that a spreadsheet shows which file
// an 8.3 path is; an import checks it against the card.
inline constexpr std::string_view NAMES_COLUMN_FILE = "file";
// Where the name came from (origin_text); an import does not read it.
inline constexpr std::string_view NAMES_COLUMN_ORIGIN = "origin";

// UTF-8 with a byte-order mark (spreadsheet programs on Windows then read the
// accents right), CR LF, the header path,size_kib,name,file,origin and one
// row per entry in table order, the names converted from Windows-1252.
// files and sources, when given, are the entries' files and the origins of
// their names in the same order; the file column is empty for an entry
// whose file is gone, or without them, the origin column without sources.
// Paths, names, files and origins are quoted, so that a spreadsheet told to
// keep quoted fields as text keeps them, and written as spreadsheet_safe_text
// has them, so that none is taken for a formula.
std::string names_csv(const RomTable& entries, std::span<const LineFile> files = {},
                      std::span<const NameSource> sources = {});

}  // namespace quorbel
