// Checking the folder that the user chose to scan, as typed, against the
// program folder, and cutting out the sub-path that the list builder takes;
// and whether a folder looks like a program folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"
#include "platform/file_system.h"

namespace quorbel {

// How paths are spelled on the system whose folders are checked.
struct PathRules {
  bool backslash_is_separator = true;  // "/" always is one
  bool fold_case = true;               // the program-folder prefix ignores the case of A to Z
  // This platform's rules.
  static PathRules native();
};

// Trailing separators are removed from text (a lone one stays), the result
// must be an existing folder that begins with program_dir followed by the
// end or a separator. Gives the rest without its leading separators (empty
// for the program folder itself), else not_found (nothing there, or a file),
// unreadable (a folder on the way that the user may not enter, with the
// system's reason) or outside (not inside the program folder), with the text
// as path.
Result<std::string> choose_scan_folder(std::string_view text, std::string_view program_dir,
                                       const PathRules& rules, FileSystem& fs);

// Whether the folder (absolute) looks like the program folder: it holds the
// ROMS folder that a run scans by default, or a list under any spelling.
bool looks_like_a_program_dir(std::string_view folder, FileSystem& fs);

// The folder above program_dir (absolute), when program_dir does not look
// like a program folder and that one holds a list: a program folder named
// one folder too deep, where a run would write a second list beside the ROMs.
std::optional<std::string> program_dir_above(std::string_view program_dir, FileSystem& fs);

}  // namespace quorbel
