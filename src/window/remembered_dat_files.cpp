/*
 * Stores a list of DAT file paths as lines of text in one file of the program folder. Each
 * operation forms that path first and stops when it is too long. Reading splits the text into
 * lines, remembering replaces the file whole, and forgetting removes it. No state is kept between
 * calls, and the caller's FileSystem does the file work.
 */
#include "window/remembered_dat_files.h"

#include <utility>

#include "common/text_encoding.h"
#include "platform/path.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

// The file's path in the program folder, with suffix; too_long past the
// longest path the program writes, since a cut path would name another file.
Result<std::string> remembered_path(std::string_view program_dir, std::string_view suffix = {}) {
  std::string path =
      join_path(program_dir, std::string(REMEMBERED_DAT_FILES) + std::string(suffix));
  // The suffix counts too, so remembering can be refused for its ".tmp" path although the file's
  // own path fits; that happens before anything is written.
  if (path.size() > MAX_PATH_BYTES)
    return Status(Fault::too_long, std::string(program_dir), 0, "path too long");
  return path;
}

}  // namespace

Result<std::optional<std::vector<std::string>>> read_remembered_dat_files(
    std::string_view program_dir, FileSystem& fs) {
  const Result<std::string> path = remembered_path(program_dir);
  if (!path) return path.status();
  // Asked before the read, so that a start with nothing remembered is no error.
  if (fs.path_kind(*path) == PathKind::missing) return std::optional<std::vector<std::string>>();
  const Result<ByteBuffer> read = read_whole_file(*path, fs);
  if (!read) return read.status();
  const std::string_view text(reinterpret_cast<const char*>(read->data()), read->size());
  // One bad sequence refuses the whole file, the good lines before it included.
  if (valid_utf8_length(text) != text.size())
    return Status(Fault::damaged, *path, 0, "no UTF-8 text");
  std::vector<std::string> dat_files;
  // With "a\r\n\nb" the lines end at 2, 3 and 5: "a" loses its CR, the second is blank, and "b"
  // runs to the end of the text. Then start is 6, past the size, and the loop ends.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A blank line, as an editor may leave at the end, names no file.
    if (!line.empty()) dat_files.emplace_back(line);
    start = end + 1;
  }
  return std::optional(std::move(dat_files));
}

Status remember_dat_files(std::string_view program_dir, const std::vector<std::string>& dat_files,
                          FileSystem& fs) {
  const Result<std::string> path = remembered_path(program_dir);
  if (!path) return path.status();
  const Result<std::string> temporary = remembered_path(program_dir, ".tmp");
  if (!temporary) return temporary.status();
  std::string text;
  for (const std::string& file : dat_files) text += file + "\r\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (Status written = fs.write_file(*temporary, bytes, text.size()); !written) return written;
  if (Status renamed = fs.rename_replace(*temporary, *path); !renamed) {
    // The outcome of this removal is not looked at: the caller gets the reason the rename failed.
    fs.remove_file(*temporary);
    return renamed;
  }
  return {};
}

Status forget_dat_files(std::string_view program_dir, FileSystem& fs) {
  const Result<std::string> path = remembered_path(program_dir);
  if (!path) return path.status();
  // The check below decides, not this call's result, so a file that was never there counts as
  // forgotten.
  fs.remove_file(*path);
  if (fs.path_kind(*path) != PathKind::missing) return Status(Fault::not_written, *path);
  return {};
}

}  // namespace quorbel
