#include "build/program_files.h"

#include <cstring>

#include "build/build_failure.h"
#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "formats/favourites_format.h"
#include "formats/romlist_format.h"
#include "platform/whole_file.h"
#include "scan/dir_listing.h"

namespace quorbel {

namespace {

constexpr std::size_t WRITE_PATH_BUFFER = 1200;

// The file's bytes, or none and why.
void read_into(LauncherFile& file, std::u16string_view name, FolderHandle& folder) {
  Result<ByteBuffer> read = read_whole_file(folder, name);
  file.read_error = read.status().os_error();
  file.read_detail = read.status().detail();
  file.bytes = read ? std::move(*read) : ByteBuffer();
}

LauncherFile find_program_file(const DirListing& listing, const char* default_name,
                               FolderHandle& folder) {
  LauncherFile file{default_name, {}, false, 0, {}};
  if (const std::optional<std::size_t> found = find_dir_entry(listing, default_name, false)) {
    const DirEntry& entry = listing.entries[*found];
    // The listing's long_name is Windows-1252; the write path is UTF-8.
    file.name = wide_to_utf8(entry.wide_name());
    read_into(file, entry.wide_name(), folder);
    file.found = true;
  }
  return file;
}

}  // namespace

LauncherFiles read_launcher_files(std::string_view program_dir, FolderHandle& folder) {
  LauncherFiles files;
  DirListing listing;
  if (was_listed(list_folder(folder, utf8_to_wide(program_dir), listing))) {
    files.list = find_program_file(listing, LIST_FILE_NAME, folder);
    files.favourites = find_program_file(listing, FAV_FILE_NAME, folder);
    free_listing(listing);
  }
  return files;
}

namespace {

// A complete file of its kind, by its bytes.
using FileCheck = bool (*)(const ByteBuffer& bytes);

bool is_whole_list(const ByteBuffer& bytes) {
  return bytes && bytes.size() > 0 && check_rom_list({bytes.data(), bytes.size()}).ok();
}

bool is_whole_favourites(const ByteBuffer& bytes) {
  FavouritesFile file;
  return bytes && decode_favourites_file({bytes.data(), bytes.size()}, file);
}

ByteBuffer read_entry(FolderHandle& folder, const std::u16string& name) {
  Result<ByteBuffer> read = read_whole_file(folder, name);
  return read ? std::move(*read) : ByteBuffer();
}

void restore_one(std::string_view program_dir, FolderHandle& folder, LauncherFile& file,
                 FileCheck whole, const LogSink& sink) {
  if (file.found && (!file.bytes || whole(file.bytes))) return;  // sound, or unreadable
  const std::optional<std::string> target = program_file_path(program_dir, file.name);
  if (!target) return;
  const std::u16string name = utf8_to_wide(file.name);
  const std::u16string temporary = name + u".tmp";
  const std::u16string backup = name + u".bak";
  const char* source = nullptr;
  if (whole(read_entry(folder, temporary))) {
    // The replacement stopped after its new file was complete: finish it.
    if (folder.rename_replace(temporary, name)) source = ".tmp";
  } else if (file.found && file.bytes.size() == 0 && whole(read_entry(folder, backup))) {
    // Emptied where it stood: the version before it is the one to keep.
    if (folder.copy_file(backup, name)) source = ".bak";
  }
  if (source == nullptr) return;
  folder.sync();
  read_into(file, name, folder);
  file.found = true;
  log_printf(sink, {LogKind::restored, *target, "an earlier run was cut off"},
             "restored from %s%s (an earlier run was cut off): %s", file.name.c_str(), source,
             target->c_str());
}

}  // namespace

void restore_interrupted_files(std::string_view program_dir, FolderHandle& folder,
                               LauncherFiles& files, const LogSink& sink) {
  restore_one(program_dir, folder, files.list, is_whole_list, sink);
  // The favourites are only ever rewritten, never made: one that is missing
  // is not taken back.
  if (files.favourites.found)
    restore_one(program_dir, folder, files.favourites, is_whole_favourites, sink);
}

Result<std::unique_ptr<FolderLock>> lock_program_dir(std::string_view program_dir,
                                                     FolderHandle& folder, const LogSink& sink,
                                                     FileSystem& fs) {
  Result<std::unique_ptr<FolderLock>> attempt =
      folder.lock(utf8_to_wide(CARD_LOCK_NAME), CARD_LOCK_WAIT_MS);
  std::string shown(program_dir);
  to_native_separators(shown);
  if (attempt.status().fault() == Fault::busy) {
    const Status busy(Fault::busy, shown);
    log_printf(sink, {LogKind::card_busy, shown}, "%s", failure_text(busy).c_str());
    return busy;
  }
  // Whoever may rename the folder's parent could put another folder at its
  // path meanwhile; what this run read and would write is in the one opened.
  if (fs.folder_identity(utf8_to_wide(program_dir)) != folder.identity()) {
    const Status replaced(Fault::not_written, shown, 0, std::string(FOLDER_REPLACED));
    log_printf(sink, {LogKind::cannot_write, shown, FOLDER_REPLACED}, "%s",
               failure_text(replaced).c_str());
    return replaced;
  }
  // A file system without locks cannot be guarded; the run goes on as it can.
  return attempt ? std::move(*attempt) : std::unique_ptr<FolderLock>();
}

std::string launcher_file_path(std::string_view program_dir, std::string_view name) {
  std::string path;
  path.reserve(program_dir.size() + 1 + name.size());
  path.append(program_dir).append("/").append(name);
  to_native_separators(path);
  return path;
}

std::optional<std::string> program_file_path(std::string_view program_dir, std::string_view name) {
  std::string path = launcher_file_path(program_dir, name);
  if (path.size() >= WRITE_PATH_BUFFER) return std::nullopt;
  return path;
}

// A path that does not fit its buffer is refused rather than cut, since a cut
// path names another file.
Status write_program_file(std::string_view program_dir, FolderHandle& folder,
                          const std::string& name, const ByteBuffer& bytes, const LogSink& sink) {
  const std::optional<std::string> path = program_file_path(program_dir, name);
  // The paths of its ".tmp" and ".bak" must fit a path's buffer too.
  const bool fits = path && path->size() + std::strlen(".tmp") < PATH_BUFFER_SIZE;
  Status status;
  if (!path) {
    const std::string shown = launcher_file_path(program_dir, name).substr(0, WRITE_PATH_BUFFER - 1);
    status = Status(Fault::not_written, shown, 0, std::string(PATH_TOO_LONG));
  } else if (!fits) {
    status = Status(Fault::not_written, *path, 0, std::string(PATH_TOO_LONG));
  } else if (Status written = write_file_safely(folder, name.c_str(), bytes.data(), bytes.size());
             !written) {
    // A ".tmp" or ".bak" name that does not fit is a path too long too.
    status = written.fault() == Fault::too_long
                 ? Status(Fault::not_written, *path, 0, std::string(PATH_TOO_LONG))
                 : Status(Fault::not_written, launcher_file_path(program_dir, written.path()),
                          written.os_error(), written.detail());
  } else {
    return status;
  }
  // The line names the file that failed and gives its reason apart.
  const Status unexplained(Fault::not_written, status.path(), 0,
                           status.detail() == BACKUP_NOT_MADE ? status.detail() : std::string());
  log_printf(sink, {LogKind::cannot_write, status.path(), write_failure_reason(status)}, "%s",
             failure_text(unexplained).c_str());
  return status;
}

int warn_at_launcher_short_names(FolderHandle& folder, const LauncherFiles& files,
                                 const LogSink& sink) {
  std::vector<FoundEntry> found;
  if (!was_listed(folder.list_entries(found))) return 0;
  const struct {
    const std::string& name;
    std::string_view short_name;
  } launcher_files[] = {{files.list.name, "ROMLIST.LCH"}, {files.favourites.name, "VRAX.FAV"}};
  int warnings = 0;
  for (const auto& file : launcher_files) {
    const std::u16string wanted = utf8_to_wide(file.name);
    for (const FoundEntry& entry : found) {
      if (entry.is_directory || !equals_ignoring_ascii_case(entry.long_name, wanted)) continue;
      // Where the system tells no 8.3 name, the name is its own long one.
      if (!entry.alternate_name.empty() && entry.alternate_name != file.short_name) {
        std::string shown;
        for (const char c : entry.alternate_name) shown += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        log_printf(sink, {LogKind::warning, file.name},
                   "WARNING: %s has the 8.3 name %s, not %.*s: the launcher cannot open it (write it "
                   "where the card is mounted as vfat, or on Windows)",
                   file.name.c_str(), shown.c_str(), static_cast<int>(file.short_name.size()),
                   file.short_name.data());
        ++warnings;
      }
      break;
    }
  }
  return warnings;
}

}  // namespace quorbel
