// The program folder and the paths that the window program forms in it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorbel {

// Capacity, terminator included, of the window program's path buffers.
inline constexpr std::size_t UI_PATH_UNITS = 520;

// The folder of the executable: its path cut at the last backslash, or the
// whole path when it holds none.
std::u16string_view program_dir_of(std::u16string_view module_path);

// folder + one separator (unless it ends in one) + name when that fits a
// path buffer with its terminator.
// A cut path would name another file, so there is none then.
std::optional<std::u16string> path_in_folder(std::u16string_view folder, std::u16string_view name);

}  // namespace quorbel
