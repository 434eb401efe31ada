#include "platform/whole_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "common/bounded_format.h"
#include "common/text_encoding.h"

namespace quorbel {

Result<ByteBuffer> read_open_file(ReadHandle& file, const std::string& path) {
  const Status unreadable(Fault::unreadable, path);
  const Result<std::int64_t> size = file.size();
  // The callers' files are small; anything past a signed 32-bit count is refused
  // before a byte is allocated.
  if (!size || *size < 0 || *size > std::numeric_limits<std::int32_t>::max()) return unreadable;
  Result<ByteBuffer> bytes = read_whole(file, *size);
  if (!bytes) return Status(Fault::unreadable, path, bytes.status().os_error());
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

Result<ByteBuffer> read_whole_file(std::u16string_view path, FileSystem& fs) {
  Result<std::unique_ptr<ReadHandle>> file = fs.open_shared_read(path);
  if (!file) return file.status();
  return read_open_file(**file, wide_to_utf8(path));
}

Result<ByteBuffer> read_whole_file(FolderHandle& folder, std::u16string_view name) {
  Result<std::unique_ptr<ReadHandle>> file = folder.open_trusted_read(name);
  const std::string named = wide_to_utf8(name);
  if (!file) {
    const Status& why = file.status();
    return Status(why.fault(), named, why.os_error(), why.detail(), why.sub_fault());
  }
  return read_open_file(**file, named);
}

namespace {

// Where the file's own name begins in path: after its last separator.
std::size_t name_start(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !is_path_separator(static_cast<char16_t>(path[start - 1]))) --start;
  return start;
}

// Whether the entry holds bytes that a replacement would lose: a plain file
// that is not empty, also one that cannot be opened (its copy then fails and
// says why). Nothing, an empty file, a dangling link, a folder, a pipe or a
// device hold none: copying an empty file would only overwrite the backup
// that an earlier replacement left, perhaps the one copy of a whole file.
bool holds_bytes(FolderHandle& folder, std::u16string_view name) {
  if (folder.kind(name) != PathKind::file) return false;
  const Result<std::unique_ptr<ReadHandle>> file = folder.open_trusted_read(name);
  if (!file) return !is_not_found(file.status().os_error());
  const Result<std::int64_t> size = (*file)->size();
  return size && *size > 0;
}

// name + suffix, or false when that does not fit the name buffer whole.
bool form_sibling_name(char (&sibling)[PATH_BUFFER_SIZE], const char* name, const char* suffix) {
  const std::size_t wanted = std::strlen(name) + std::strlen(suffix);
  return format_bounded(sibling, sizeof sibling, "%s%s", name, suffix) == wanted;
}

// A path whose ".tmp" or ".bak" does not fit would write or overwrite some
// other file, cut.
bool siblings_fit(const char* path) {
  char sibling[PATH_BUFFER_SIZE];
  return form_sibling_name(sibling, path, ".tmp") && form_sibling_name(sibling, path, ".bak");
}

}  // namespace

Status write_file_safely(FolderHandle& folder, const char* name, const std::uint8_t* data,
                         std::size_t size) {
  char temporary_name[PATH_BUFFER_SIZE];
  char backup_name[PATH_BUFFER_SIZE];
  if (!form_sibling_name(temporary_name, name, ".tmp") ||
      !form_sibling_name(backup_name, name, ".bak"))
    return Status(Fault::too_long, name);
  const std::u16string target = utf8_to_wide(name);
  const std::u16string temporary = utf8_to_wide(temporary_name);
  const std::u16string backup = utf8_to_wide(backup_name);

  // The backup first, so that it always holds the target as this call found
  // it; without it the target is not replaced, since the bytes it would lose
  // would then exist nowhere.
  if (holds_bytes(folder, target)) {
    if (const Status copied = folder.copy_file(target, backup); !copied) {
      // A link that must not be read through is the target's fault, not the backup's.
      if (copied.sub_fault() == SubFault::untrusted_link)
        return Status(Fault::not_written, name, 0, copied.detail(), copied.sub_fault());
      return Status(Fault::not_written, backup_name, copied.os_error(), std::string(BACKUP_NOT_MADE), SubFault::backup_not_made);
    }
    folder.sync();
  }
  if (const Status written = folder.write_file(temporary, data, size, target); !written)
    return Status(Fault::not_written, temporary_name, written.os_error());
  folder.sync();
  if (const Status renamed = folder.rename_replace(temporary, target); !renamed) {
    folder.remove_file(temporary);
    return Status(Fault::not_written, name, renamed.os_error());
  }
  folder.sync();
  return {};
}

Status write_file_safely(const char* path, const std::uint8_t* data, std::size_t size,
                         FileSystem& fs) {
  if (!siblings_fit(path)) return Status(Fault::too_long, path);
  const std::string_view full(path);
  const std::size_t start = name_start(full);
  const std::string folder_path(full.substr(0, start));
  Result<std::unique_ptr<FolderHandle>> folder =
      fs.open_folder(utf8_to_wide(start == 0 ? std::string_view(".") : folder_path));
  if (!folder) {
    const OsError error = folder.status().os_error();
    return Status(Fault::not_written, std::string(path) + ".tmp", error);
  }
  Status written = write_file_safely(**folder, path + start, data, size);
  if (written) return written;
  return Status(written.fault(), folder_path + written.path(), written.os_error(), written.detail(),
                written.sub_fault());
}

}  // namespace quorbel
