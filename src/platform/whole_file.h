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

// Why a replacement failed: the file it failed on (UTF-8: the ".bak", the
// ".tmp" or the target) and the system's reason (0 when it gave none).
struct SafeWriteFailure {
  std::string file;
  OsError error = 0;
  bool backup = false;  // the backup could not be made, so the target was not replaced
};

// Refreshes path + ".bak" from the target, writes path + ".tmp" (made anew,
// never through a link; with the target's permissions), then renames it onto
// the target, the file system made durable between the steps so that a power
// cut can undo at most the step under way. `path` is UTF-8. True when the
// target now holds exactly the bytes. Otherwise the target is unchanged, no
// ".tmp" is left, and failure, when given, says why. A target whose backup
// cannot be made is not replaced.
bool write_file_safely(const char* path, const std::uint8_t* data, std::size_t size,
                       FileSystem& fs = os_file_system(), SafeWriteFailure* failure = nullptr);

}  // namespace quorbel
