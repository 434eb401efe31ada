#include "generate/program_files.h"

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "platform/whole_file.h"
#include "scan/dir_listing.h"

namespace quorbel {

namespace {

constexpr std::size_t WRITE_PATH_BUFFER = 1200;

ProgramFile find_program_file(const DirListing& listing, const char* default_name, FileSystem& fs) {
  ProgramFile file{default_name, {}, false, 0};
  const int found = find_dir_entry(listing, default_name, false);
  if (found >= 0) {
    const DirEntry& entry = listing.entries[static_cast<std::size_t>(found)];
    // The listing's long_name is Windows-1252; the write path is UTF-8.
    file.name = wide_to_utf8(entry.wide_name());
    file.bytes = read_whole_file(entry.full_path, fs, &file.read_error);
    file.found = true;
  }
  return file;
}

}  // namespace

LauncherFiles read_launcher_files(std::string_view program_dir, FileSystem& fs) {
  LauncherFiles files;
  DirListing listing;
  if (list_folder(utf8_to_wide(program_dir), listing, fs)) {
    files.list = find_program_file(listing, LIST_FILE_NAME, fs);
    files.favourites = find_program_file(listing, FAV_FILE_NAME, fs);
    free_listing(listing);
  }
  return files;
}

// A path that does not fit its buffer is refused rather than cut, since a cut
// path names another file; the log line then shows the path as far as it fits.
bool write_program_file(std::string_view program_dir, const std::string& name,
                        const ByteBuffer& bytes, const LogSink& sink, FileSystem& fs) {
  char buffer[WRITE_PATH_BUFFER];
  const std::size_t length = format_bounded(buffer, sizeof buffer, "%.*s/%s",
                                            static_cast<int>(program_dir.size()),
                                            program_dir.data(), name.c_str());
  std::string path(buffer, length);
  to_native_separators(path);
  const bool fits = length == program_dir.size() + 1 + name.size();
  OsError error = 0;
  std::string failed = path;
  if (fits && write_file_safely(path.c_str(), bytes.data(), bytes.size(), fs, &error, &failed))
    return true;
  const std::string reason = fits ? utf8_to_cp1252(os_error_text(error)) : "path too long";
  // The file that failed: the ".tmp" when it could not be written.
  const std::string named = utf8_to_cp1252(failed);
  log_printf(sink, {LogKind::cannot_write, named, reason}, "cannot write %s", named.c_str());
  return false;
}

int warn_at_launcher_short_names(std::string_view program_dir, const LauncherFiles& files,
                                 const LogSink& sink, FileSystem& fs) {
  std::vector<FoundEntry> found;
  if (!fs.list_folder(utf8_to_wide(program_dir), found)) return 0;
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
        const std::string named = utf8_to_cp1252(file.name);
        log_printf(sink, {LogKind::warning, named},
                   "WARNING: %s has the 8.3 name %s, not %.*s: the launcher cannot open it (write it "
                   "where the card is mounted as vfat, or on Windows)",
                   named.c_str(), shown.c_str(), static_cast<int>(file.short_name.size()),
                   file.short_name.data());
        ++warnings;
      }
      break;
    }
  }
  return warnings;
}

}  // namespace quorbel
