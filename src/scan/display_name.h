// The display name that a ROM image gets from its file's long name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/rom_table.h"

namespace quorbel {

// long_name (Windows-1252) as it is, or when it is longer than 95 bytes its
// first bytes and its extension, 95 bytes in all.
std::string file_display_name(std::string_view long_name);

}  // namespace quorbel
