// The image files that a list's entries point at, found by their 8.3 paths:
// each folder of the paths listed once, each file taken by its 8.3 name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/rom_table.h"
#include "platform/file_system.h"

namespace quorbel {

struct LineFile {
  bool found = false;      // false: the file is gone (or its folder)
  std::string long_name;   // Windows-1252, "?" where it has no form: as a scan names it
  std::u16string wide_name;  // the long name as the file system gives it
  std::u16string full_path;
  std::uint64_t size = 0;
};

// One per entry, in table order. program_dir is UTF-8.
std::vector<LineFile> find_line_files(std::string_view program_dir, const RomTable& entries,
                                      FileSystem& fs);

}  // namespace quorbel
