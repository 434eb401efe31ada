// The files that an open-file dialog gives back when it lets the user
// choose several.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

// From the dialog's buffer: one file's full path, or the folder then each
// file's name, every part ended by a NUL and the whole by a second NUL.
// The full paths, in the dialog's order; none for an empty buffer.
std::vector<std::u16string> chosen_files(std::u16string_view buffer);

// The paths as one line for a read-only field: "; " between them.
std::u16string files_line(const std::vector<std::u16string>& files);

}  // namespace quorbel
