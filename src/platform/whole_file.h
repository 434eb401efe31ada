// Reading a file whole, and replacing a file so that it is only ever replaced
// by a completely written one, with the previous version kept as ".bak".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/alloc.h"
#include "platform/file_system.h"

namespace quorbel {

// The file's bytes, or why they cannot be had: the file cannot be opened
// (the system's reason), or it is no plain file, too big, or cannot be read
// whole (Fault::unreadable, with the system's reason where it gave one).
Result<ByteBuffer> read_whole_file(std::string_view path, FileSystem& fs);
// The same for the entry of that name of an open folder, through no link
// but this program's own (UNTRUSTED_LINK); failures name it.
Result<ByteBuffer> read_whole_file(FolderHandle& folder, std::string_view name);
// A file's bytes and the version of it they were read from (none where the
// system does not tell).
struct FileVersion {
  ByteBuffer bytes;
  std::optional<FileStamp> stamp;
};
// As read_whole_file of an open folder's entry, with the version read.
Result<FileVersion> read_file_version(FolderHandle& folder, std::string_view name);
// The same for a file already open; failures name path.
Result<ByteBuffer> read_open_file(ReadHandle& file, std::string_view path);

// The size bytes of an open file from its start, or why they cannot be had
// (Fault::unreadable with the system's reason; none when the file ends
// before). The caller has checked size against what it takes.
Result<ByteBuffer> read_whole(ReadHandle& file, std::int64_t size);

// The detail of a failed replacement whose backup could not be made, so that
// the target was not replaced.
inline constexpr std::string_view BACKUP_NOT_MADE = "backup not made";

// Refreshes name + ".bak" from the target, writes name + ".tmp" (made anew,
// never through a link; with the target's permissions), then renames it onto
// the target, the folder made durable between the steps so that a power cut
// can undo at most the step under way. `name` is an entry of the folder. Ok
// when the target now holds exactly the bytes. Otherwise the target is
// unchanged, no ".tmp" is left, and the status is Fault::not_written with
// the name it failed on (the ".bak", the ".tmp" or the target) and the
// system's reason. A target whose backup cannot be made is not replaced:
// BACKUP_NOT_MADE; nor one that is an untrusted link, whose bytes are never
// copied: UNTRUSTED_LINK, on the target. With held, the target's bytes as
// read earlier: where the target is still that version, its ".bak" is
// written from them.
Status write_file_safely(FolderHandle& folder, std::string_view name, const std::uint8_t* data,
                         std::size_t size, const HeldFile* held = nullptr);
// The same for the file at path, in its folder opened once; the failures
// name the file's path. A path whose ".tmp" or ".bak" is longer than
// MAX_PATH_BYTES is refused, nothing written: Fault::too_long.
Status write_file_safely(std::string_view path, const std::uint8_t* data, std::size_t size,
                         FileSystem& fs);

}  // namespace quorbel
