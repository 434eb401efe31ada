// Joining paths with the platform's separator, taking a file's name from
// its path, and how long a path may be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbel {

// The longest path, in bytes, that the program forms to write: a launcher
// file's or a names file's, with its ".tmp" or ".bak". A longer one is
// refused, never cut, since a cut path names another file.
inline constexpr std::size_t MAX_PATH_BYTES = 1099;

// folder + one separator (unless folder is empty or already ends in one) + name.
std::string join_path(std::string_view folder, std::string_view name);

// Where the file's own name begins in path: after its last separator.
std::size_t file_name_start(std::string_view path);

}  // namespace quorbel
