// The launcher's list as the names commands find it in the program folder:
// its distinct entries and its lines, or why there is none to work on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "formats/list_item.h"
#include "formats/rom_table.h"
#include "generate/program_files.h"
#include "platform/file_system.h"

namespace quorbel {

struct RootList {
  LauncherFiles files;
  RomTable entries;              // distinct paths, in the order of their first line
  std::vector<ListItem> lines;   // every line of the file, in file order
  std::string problem;           // UTF-8; not empty when there is no list to work on
};

// program_dir is UTF-8. With restore_sink, what an interrupted run left broken
// is put back first and logged there (restore_interrupted_files).
RootList read_root_list(std::string_view program_dir, FileSystem& fs,
                        const LogSink* restore_sink = nullptr);

}  // namespace quorbel
