#include "platform/whole_file.h"

#include <cstring>
#include <limits>
#include <string>

#include "common/bounded_format.h"
#include "common/text_encoding.h"

namespace quorbel {

ByteBuffer read_whole_file(std::u16string_view path, FileSystem& fs, OsError* error) {
  OsError ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
  std::unique_ptr<ReadHandle> file = fs.open_shared_read(path, error);
  if (!file) return {};
  const std::int64_t size = file->size();
  // The callers' files are small; anything past a signed 32-bit count is refused
  // before a byte is allocated.
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) return {};
  ByteBuffer buffer(static_cast<std::size_t>(size));
  std::int64_t done = 0;
  while (done < size) {
    const int got = file->read_at(done, buffer.data() + done, static_cast<int>(size - done));
    if (got <= 0) return {};  // an error, or the file ended before its size
    done += got;
  }
  return buffer;
}

namespace {

// path + suffix, or false when that does not fit the name buffer whole.
bool form_sibling_name(char (&name)[SAFE_WRITE_PATH_BUFFER], const char* path, const char* suffix) {
  const std::size_t wanted = std::strlen(path) + std::strlen(suffix);
  return format_bounded(name, sizeof name, "%s%s", path, suffix) == wanted;
}

}  // namespace

bool write_file_safely(const char* path, const std::uint8_t* data, std::size_t size,
                       FileSystem& fs, OsError* error, std::string* failed_file) {
  OsError ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
  std::string unused;
  if (failed_file == nullptr) failed_file = &unused;
  *failed_file = path;
  char temporary_name[SAFE_WRITE_PATH_BUFFER];
  char backup_name[SAFE_WRITE_PATH_BUFFER];
  // A cut name would write or overwrite some other file.
  if (!form_sibling_name(temporary_name, path, ".tmp") ||
      !form_sibling_name(backup_name, path, ".bak"))
    return false;
  const std::u16string target = utf8_to_wide(path);
  const std::u16string temporary = utf8_to_wide(temporary_name);
  const std::u16string backup = utf8_to_wide(backup_name);

  // The backup is refreshed first, so that it always holds the target as this
  // call found it; a failed copy leaves the older backup and changes nothing else.
  if (fs.path_kind(target) != PathKind::missing) fs.copy_file(target, backup);

  if (const WriteResult written = fs.write_file(temporary, data, size);
      written.outcome != WriteOutcome::written) {
    *error = written.error;
    *failed_file = temporary_name;
    return false;
  }
  const OsResult renamed = fs.rename_replace(temporary, target);
  *error = renamed.error;
  return static_cast<bool>(renamed);
}

}  // namespace quorbel
