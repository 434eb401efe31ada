// The DAT files that the window keeps beside the program for its next
// starts, when the user asks: a small text file, never the registry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "platform/file_system.h"

namespace quorbel {

// In the program folder: one path a line, UTF-8, CR LF after each.
inline constexpr char REMEMBERED_DAT_FILES[] = "quorbel_dat_files.txt";

// Paths are UTF-8, as the file system's. The remembered DAT files, in their order; nothing when the
// file is not there (an empty list when it is, and names none). A file that cannot be read, or
// whose bytes are no UTF-8 text: the reason, with the file's path.
Result<std::optional<std::vector<std::string>>> read_remembered_dat_files(
    std::string_view program_dir, FileSystem& fs);

// Keeps them in the file: written as a ".tmp" and renamed onto it, so that a
// failure leaves the file as it was (the status says why, with the path).
Status remember_dat_files(std::string_view program_dir, const std::vector<std::string>& dat_files,
                          FileSystem& fs);

// Removes the file; Fault::not_written, with its path, when it is still there.
Status forget_dat_files(std::string_view program_dir, FileSystem& fs);

}  // namespace quorbel
