#include "window/remembered_dat_files.h"

#include <optional>
#include <utility>

#include "common/text_encoding.h"
#include "platform/whole_file.h"
#include "window/program_paths.h"

namespace quorbel {

namespace {

// The file's path in the program folder; too_long when it does not fit the
// window's path buffers, since a cut path would name another file.
Result<std::u16string> remembered_path(std::u16string_view program_dir) {
  const std::optional<std::u16string> path = path_in_folder(program_dir, REMEMBERED_DAT_FILES);
  if (!path) return Status(Fault::too_long, wide_to_utf8(program_dir), 0, "path too long");
  return *path;
}

}  // namespace

Result<std::optional<std::vector<std::u16string>>> read_remembered_dat_files(
    std::u16string_view program_dir, FileSystem& fs) {
  const Result<std::u16string> path = remembered_path(program_dir);
  if (!path) return path.status();
  if (fs.path_kind(*path) == PathKind::missing) return std::optional<std::vector<std::u16string>>();
  std::vector<std::u16string> dat_files;
  const Result<ByteBuffer> read = read_whole_file(*path, fs);
  if (!read) return read.status();
  const std::string_view text(reinterpret_cast<const char*>(read->data()), read->size());
  if (valid_utf8_length(text) != text.size())
    return Status(Fault::damaged, wide_to_utf8(*path), 0, "no UTF-8 text");
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A blank line, as an editor may leave at the end, names no file.
    if (!line.empty()) dat_files.push_back(utf8_to_wide(line));
    start = end + 1;
  }
  return std::optional(std::move(dat_files));
}

Status remember_dat_files(std::u16string_view program_dir,
                          const std::vector<std::u16string>& dat_files, FileSystem& fs) {
  const Result<std::u16string> path = remembered_path(program_dir);
  if (!path) return path.status();
  const std::optional<std::u16string> temporary =
      path_in_folder(program_dir, std::u16string(REMEMBERED_DAT_FILES) + u".tmp");
  if (!temporary) return Status(Fault::too_long, wide_to_utf8(program_dir), 0, "path too long");
  std::string text;
  for (const std::u16string& file : dat_files) text += wide_to_utf8(file) + "\r\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (Status written = fs.write_file(*temporary, bytes, text.size()); !written) return written;
  if (Status renamed = fs.rename_replace(*temporary, *path); !renamed) {
    fs.remove_file(*temporary);
    return renamed;
  }
  return {};
}

Status forget_dat_files(std::u16string_view program_dir, FileSystem& fs) {
  const Result<std::u16string> path = remembered_path(program_dir);
  if (!path) return path.status();
  fs.remove_file(*path);
  if (fs.path_kind(*path) != PathKind::missing)
    return Status(Fault::not_written, wide_to_utf8(*path));
  return {};
}

}  // namespace quorbel
