#include "platform/whole_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/path.h"

namespace quorbel {

Result<ByteBuffer> read_open_file(ReadHandle& file, std::string_view path) {
  const Status unreadable(Fault::unreadable, std::string(path));
  const Result<std::int64_t> size = file.size();
  // The callers' files are small; anything past a signed 32-bit count is refused
  // before a byte is allocated.
  if (!size || *size < 0 || *size > std::numeric_limits<std::int32_t>::max()) return unreadable;
  Result<ByteBuffer> bytes = read_whole(file, *size);
  if (!bytes) return Status(Fault::unreadable, std::string(path), bytes.status().os_error());
  return bytes;
}

Result<ByteBuffer> read_whole(ReadHandle& file, std::int64_t size) {
  ByteBuffer buffer(static_cast<std::size_t>(size));
  std::int64_t done = 0;
  while (done < size) {
    const int length = static_cast<int>(std::min<std::int64_t>(size - done, INT32_MAX));
    const Result<int> got = file.read_at(done, buffer.data() + done, length);
    if (!got) return got.status();
    if (*got == 0) return Status(Fault::unreadable);  // the file ended before its size
    done += *got;
  }
  return buffer;
}

Result<ByteBuffer> read_whole_file(std::string_view path, FileSystem& fs) {
  Result<std::unique_ptr<ReadHandle>> file = fs.open_shared_read(path);
  if (!file) return file.status();
  return read_open_file(**file, path);
}

Result<FileVersion> read_file_version(FolderHandle& folder, std::string_view name) {
  Result<std::unique_ptr<ReadHandle>> file = folder.open_trusted_read(name);
  if (!file) {
    const Status& why = file.status();
    return Status(why.fault(), std::string(name), why.os_error(), why.detail(), why.sub_fault());
  }
  Result<ByteBuffer> bytes = read_open_file(**file, name);
  if (!bytes) return bytes.status();
  // Taken once the bytes are in: a change made while they were read shows.
  return FileVersion{std::move(*bytes), (*file)->stamp()};
}

Result<ByteBuffer> read_whole_file(FolderHandle& folder, std::string_view name) {
  Result<FileVersion> read = read_file_version(folder, name);
  if (!read) return read.status();
  return std::move(read->bytes);
}

namespace {

// Whether the entry holds bytes that a replacement would lose: a plain file
// that is not empty, also one that cannot be opened (its copy then fails and
// says why). Nothing, an empty file, a dangling link, a folder, a pipe or a
// device hold none: copying an empty file would only overwrite the backup
// that an earlier replacement left, perhaps the one copy of a whole file.
bool holds_bytes(FolderHandle& folder, std::string_view name) {
  if (folder.kind(name) != PathKind::file) return false;
  const Result<std::unique_ptr<ReadHandle>> file = folder.open_trusted_read(name);
  if (!file) return !is_not_found(file.status().os_error());
  const Result<std::int64_t> size = (*file)->size();
  return size && *size > 0;
}

constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
constexpr std::string_view BACKUP_SUFFIX = ".bak";
static_assert(TEMPORARY_SUFFIX.size() == BACKUP_SUFFIX.size());

}  // namespace

Status write_file_safely(FolderHandle& folder, std::string_view name, const std::uint8_t* data,
                         std::size_t size, const HeldFile* held) {
  const std::string target(name);
  const std::string temporary = target + std::string(TEMPORARY_SUFFIX);
  const std::string backup = target + std::string(BACKUP_SUFFIX);

  // The backup first, so that it always holds the target as this call found
  // it; without it the target is not replaced, since the bytes it would lose
  // would then exist nowhere.
  if (holds_bytes(folder, target)) {
    if (const Status copied =
            held ? folder.copy_held_file(target, backup, *held) : folder.copy_file(target, backup);
        !copied) {
      // A link that must not be read through is the target's fault, not the backup's.
      if (copied.sub_fault() == SubFault::untrusted_link)
        return Status(Fault::not_written, target, 0, copied.detail(), copied.sub_fault());
      return Status(Fault::not_written, backup, copied.os_error(), std::string(BACKUP_NOT_MADE),
                    SubFault::backup_not_made);
    }
    folder.sync();
  }
  if (const Status written = folder.write_file(temporary, data, size, target); !written)
    return Status(Fault::not_written, temporary, written.os_error());
  folder.sync();
  if (const Status renamed = folder.rename_replace(temporary, target); !renamed) {
    folder.remove_file(temporary);
    return Status(Fault::not_written, target, renamed.os_error());
  }
  folder.sync();
  return {};
}

Status write_file_safely(std::string_view path, const std::uint8_t* data, std::size_t size,
                         FileSystem& fs) {
  // A path whose ".tmp" or ".bak" would pass the limit is not written at all.
  if (path.size() + TEMPORARY_SUFFIX.size() > MAX_PATH_BYTES)
    return Status(Fault::too_long, std::string(path));
  const std::size_t start = file_name_start(path);
  const std::string folder_path(path.substr(0, start));
  Result<std::unique_ptr<FolderHandle>> folder =
      fs.open_folder(start == 0 ? std::string_view(".") : std::string_view(folder_path));
  if (!folder) {
    const OsError error = folder.status().os_error();
    return Status(Fault::not_written, std::string(path) + std::string(TEMPORARY_SUFFIX), error);
  }
  Status written = write_file_safely(**folder, path.substr(start), data, size);
  if (written) return written;
  return Status(written.fault(), folder_path + written.path(), written.os_error(), written.detail(),
                written.sub_fault());
}

}  // namespace quorbel
