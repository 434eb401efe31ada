// The launcher's two files in the program folder: found under whatever
// spelling the folder gives them, read whole, and replaced safely.
#pragma once

#include <string>
#include <string_view>

#include "common/alloc.h"
#include "common/log.h"
#include "platform/file_system.h"

namespace quorbel {

inline constexpr char LIST_FILE_NAME[] = "romList.lch";
inline constexpr char FAV_FILE_NAME[] = "VRAX.FAV";

// A launcher file found in the program folder, or its default name.
struct ProgramFile {
  std::string name;  // UTF-8, as the file system spells it: the file is rewritten under it
  ByteBuffer bytes;  // null when the file is absent or could not be read
  bool found = false;
  OsError read_error = 0;  // why a file found has no bytes
};

struct LauncherFiles {
  ProgramFile list{LIST_FILE_NAME, {}, false, 0};
  ProgramFile favourites{FAV_FILE_NAME, {}, false, 0};
};

// Both files of the program folder (UTF-8); when the folder cannot be listed,
// neither is read and both keep their default names.
LauncherFiles read_launcher_files(std::string_view program_dir, FileSystem& fs);

// Replaces the named file of the program folder with write_file_safely; on
// failure logs "cannot write <path>", the path of the file that failed (the
// ".tmp" when that one could not be written).
bool write_program_file(std::string_view program_dir, const std::string& name,
                        const ByteBuffer& bytes, const LogSink& sink, FileSystem& fs);

// The launcher opens its two files by their 8.3 names "ROMLIST.LCH" and
// "VRAX.FAV"; a system that gave a file it wrote another one (a FUSE FAT
// driver gave "~1") left it unreachable. After a write: a warning for each
// file of the program folder whose 8.3 name the system tells and is not its
// own; the number of warnings.
int warn_at_launcher_short_names(std::string_view program_dir, const LauncherFiles& files,
                                 const LogSink& sink, FileSystem& fs);

}  // namespace quorbel
