// The image files that a list's entries point at, found by their 8.3 paths:
// each folder of the paths listed once, each file taken by its 8.3 name.
// Every folder and file is reached from the program folder as the scan
// reaches it, so a link that leads outside the program folder is not followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/rom_table.h"
#include "platform/file_system.h"

namespace quorbel {

struct LineFile {
  bool found = false;     // false: the file is gone (or its folder)
  std::string long_name;  // Windows-1252, "?" where it has no form: as a scan names it
  std::string name;       // the long name as the file system gives it
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since 1970-01-01 00:00 UTC; 0 when not told
};

// Called for each file found, while its folder is open: the file is read
// through that folder (by its name), as the scan reads an image.
using LineFileVisit =
    std::function<void(std::size_t entry, const LineFile& file, FolderHandle& folder)>;

// One per entry, in table order. program_folder: opened by its path.
std::vector<LineFile> find_line_files(FolderHandle& program_folder, const RomTable& entries,
                                      const LineFileVisit& visit = {});

}  // namespace quorbel
