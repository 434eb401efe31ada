#include "platform/whole_file.h"

#include <cstring>
#include <limits>
#include <string>

#include "common/bounded_format.h"
#include "common/text_encoding.h"

namespace quorbel {

Result<ByteBuffer> read_whole_file(std::u16string_view path, FileSystem& fs) {
  Result<std::unique_ptr<ReadHandle>> file = fs.open_shared_read(path);
  if (!file) return file.status();
  return read_whole_file(**file, path);
}

Result<ByteBuffer> read_whole_file(ReadHandle& file, std::u16string_view path) {
  const Status unreadable(Fault::unreadable, wide_to_utf8(path));
  const Result<std::int64_t> size = file.size();
  // The callers' files are small; anything past a signed 32-bit count is refused
  // before a byte is allocated.
  if (!size || *size < 0 || *size > std::numeric_limits<std::int32_t>::max()) return unreadable;
  ByteBuffer buffer(static_cast<std::size_t>(*size));
  std::int64_t done = 0;
  while (done < *size) {
    const Result<int> got = file.read_at(done, buffer.data() + done, static_cast<int>(*size - done));
    if (!got) return Status(Fault::unreadable, wide_to_utf8(path), got.status().os_error());
    if (*got == 0) return unreadable;  // the file ended before its size
    done += *got;
  }
  return buffer;
}

namespace {

// The folder that holds path, with its trailing separator ("." for a bare name).
std::u16string folder_of(std::u16string_view path) {
  std::size_t end = path.size();
  while (end > 0 && !is_path_separator(path[end - 1])) --end;
  return end == 0 ? u"." : std::u16string(path.substr(0, end));
}

// Whether the file at path holds bytes that a replacement would lose: a
// plain file, also one that cannot be opened (its copy then fails and says
// why). Nothing, a dangling link, a folder, a pipe or a device hold none.
bool holds_bytes(FileSystem& fs, std::u16string_view path) {
  if (fs.path_kind(path) != PathKind::file) return false;
  const Result<std::unique_ptr<ReadHandle>> file = fs.open_shared_read(path);
  return file ? (*file)->size().ok() : !is_not_found(file.status().os_error());
}

// path + suffix, or false when that does not fit the name buffer whole.
bool form_sibling_name(char (&name)[PATH_BUFFER_SIZE], const char* path, const char* suffix) {
  const std::size_t wanted = std::strlen(path) + std::strlen(suffix);
  return format_bounded(name, sizeof name, "%s%s", path, suffix) == wanted;
}

}  // namespace

Status write_file_safely(const char* path, const std::uint8_t* data, std::size_t size,
                         FileSystem& fs) {
  char temporary_name[PATH_BUFFER_SIZE];
  char backup_name[PATH_BUFFER_SIZE];
  // A cut name would write or overwrite some other file.
  if (!form_sibling_name(temporary_name, path, ".tmp") ||
      !form_sibling_name(backup_name, path, ".bak"))
    return Status(Fault::too_long, path);
  const std::u16string target = utf8_to_wide(path);
  const std::u16string temporary = utf8_to_wide(temporary_name);
  const std::u16string backup = utf8_to_wide(backup_name);
  const std::u16string folder = folder_of(target);

  // The backup first, so that it always holds the target as this call found
  // it; without it the target is not replaced, since the bytes it would lose
  // would then exist nowhere.
  if (holds_bytes(fs, target)) {
    if (const Status copied = fs.copy_file(target, backup); !copied)
      return Status(Fault::not_written, backup_name, copied.os_error(), std::string(BACKUP_NOT_MADE));
    fs.sync_folder(folder);
  }
  if (const Status written = fs.write_file(temporary, data, size, target); !written)
    return Status(Fault::not_written, temporary_name, written.os_error());
  fs.sync_folder(folder);
  if (const Status renamed = fs.rename_replace(temporary, target); !renamed) {
    fs.remove_file(temporary);
    return Status(Fault::not_written, path, renamed.os_error());
  }
  fs.sync_folder(folder);
  return {};
}

}  // namespace quorbel
