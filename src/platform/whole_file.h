// Reading a file whole, and replacing a file so that it is only ever replaced
// by a completely written one, with the previous version kept as ".bak".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/alloc.h"
#include "platform/file_system.h"

namespace quorbel {

// The file's bytes, or a null buffer when it cannot be opened or read whole;
// error, when given, then receives the system's reason (0 when it gave none).
ByteBuffer read_whole_file(std::u16string_view path, FileSystem& fs = os_file_system(),
                           OsError* error = nullptr);

// Size of the buffers in which the ".tmp" and ".bak" names are formed.
inline constexpr std::size_t SAFE_WRITE_PATH_BUFFER = 1100;

// Writes path + ".tmp", refreshes path + ".bak" from the target, then renames
// the temporary file onto the target. `path` is UTF-8. True when the target
// now holds exactly the bytes; false otherwise (the target is then unchanged,
// and error, when given, receives the system's reason, 0 when it gave none;
// failed_file, when given, the UTF-8 path of the file that could not be
// written: the ".tmp" when that one failed, else the target).
bool write_file_safely(const char* path, const std::uint8_t* data, std::size_t size,
                       FileSystem& fs = os_file_system(), OsError* error = nullptr,
                       std::string* failed_file = nullptr);

}  // namespace quorbel
