// Joining wide paths with the platform's separator.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

// folder + one separator (unless folder is empty or already ends in one) + name.
std::u16string join_path_w(std::u16string_view folder, std::u16string_view name);

}  // namespace quorbel
