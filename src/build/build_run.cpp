#include "build/build_run.h"

#include <cstring>
#include <optional>
#include <vector>
#include <string>

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "dat/dat_image_namer.h"
#include "formats/romlist_format.h"
#include "build/merge_and_write.h"
#include "build/missing_short_names.h"
#include "build/program_files.h"
#include "scan/dir_listing.h"
#include "scan/rom_scan.h"

namespace quorbel {

namespace {

constexpr std::size_t SUBPATH_COPY_SIZE = 512;
constexpr std::size_t PREFIX_SIZE = 1100;
constexpr char SEPARATORS[] = "\\/";

// The folder to scan: its wide full path and its relative paths from the
// program folder, in 8.3 names and in long names (UTF-8), "\" between
// components.
struct ScanFolder {
  std::u16string path;
  char short_prefix[PREFIX_SIZE] = {};
  char long_prefix[PREFIX_SIZE] = {};
};

// The next component of the text at cursor, cut out in place as strtok does
// with "\/" (empty components skipped); null when none is left.
char* next_component(char*& cursor) {
  cursor += std::strspn(cursor, SEPARATORS);
  if (*cursor == '\0') return nullptr;
  char* component = cursor;
  cursor += std::strcspn(cursor, SEPARATORS);
  if (*cursor != '\0') *cursor++ = '\0';
  return component;
}

void append_component(char (&prefix)[PREFIX_SIZE], const char* name) {
  if (prefix[0] != '\0') append_bounded(prefix, "\\");
  append_bounded(prefix, name);
}

// Walks scan_subpath down from the program folder, one listing per component.
// On failure the reason is logged.
int resolve_scan_folder(const BuildRequest& request, const LogSink& sink, FileSystem& fs,
                        ScanFolder& folder) {
  char components[SUBPATH_COPY_SIZE];
  const std::string_view subpath = request_text(request.scan_subpath);
  format_bounded(components, sizeof components, "%.*s", static_cast<int>(subpath.size()),
                 subpath.data());
  char* cursor = components;
  while (const char* component = next_component(cursor)) {
    DirListing listing;
    const std::optional<std::size_t> found =
        was_listed(list_folder(folder.path, listing, fs)) ? find_dir_entry(listing, component, true)
                                                          : std::nullopt;
    if (!found) {
      log_printf(sink, {LogKind::folder_not_found, component}, "folder not found: %s", component);
      return BUILD_FOLDER_NOT_FOUND;
    }
    const DirEntry& entry = listing.entries[*found];
    if (entry.short_name[0] == '\0') {
      log_printf(sink, {LogKind::no_short_name, component}, "folder has no 8.3 name: %s",
                 component);
      return BUILD_FOLDER_NOT_FOUND;
    }
    folder.path = entry.full_path;
    append_component(folder.short_prefix, entry.short_name);
    append_component(folder.long_prefix, wide_to_utf8(entry.wide_name()).c_str());
  }
  return BUILD_OK;
}

// Where the system shows a FAT card without its 8.3 names and the card
// itself could not be read for them, every image goes without one: said
// once, with what to do.
void say_why_short_names_are_unreadable(std::u16string_view program_dir, const LogSink& sink,
                                        FileSystem& fs) {
  const Status problem = fs.check_short_names(program_dir);
  if (problem) return;
  const std::string& volume = problem.path();
  const std::string reason = os_error_text(problem.os_error());
  log_printf(sink, {LogKind::volume_unreadable, volume, reason},
             "cannot read the 8.3 names from %s%s%s%s", volume.c_str(), reason.empty() ? "" : ": ",
             reason.c_str(),
             is_access_denied(problem.os_error()) ? " (run again as root, for example with sudo)" : "");
}

// The 8.3 paths whose names the merge takes from the old list: the scan
// need not name those images again.
std::vector<std::string> paths_named_by_old_list(const BuildRequest& request, FileSystem& fs) {
  std::vector<std::string> paths;
  if (!request.opt_update_list) return paths;
  const LauncherFiles files = read_launcher_files(request_text(request.program_dir), fs);
  RomTable old_entries;
  if (!files.list.bytes ||
      !read_rom_list(files.list.bytes.data(), files.list.bytes.size(), old_entries))
    return paths;
  for (const RomEntry& entry : old_entries.entries)
    paths.emplace_back(short_path_of(entry));
  return paths;
}

}  // namespace

ScanOptions scan_options(const BuildRequest& request) {
  return {.subfolders = request.opt_subfolders != 0,
          .check_signature = request.opt_check_signature != 0,
          .keep_long_names = request.opt_tidy_names != 0};
}

int build_rom_list(const BuildRequest& request, BuildReport& report, const LogSink& sink,
                   const CancelCheck& cancel_check, FileSystem& fs, ScanProgress* progress) {
  report = BuildReport{};
  ScanFolder folder;
  folder.path = utf8_to_wide(request_text(request.program_dir));
  say_why_short_names_are_unreadable(folder.path, sink, fs);
  if (const int result = resolve_scan_folder(request, sink, fs, folder); result != BUILD_OK)
    return result;

  RomTable table;
  ScanContext context;
  context.input.options = scan_options(request);
  context.input.table = &table;
  context.input.log = sink;
  context.input.cancel_check = cancel_check;
  context.input.fs = &fs;
  context.input.progress = progress;
  std::optional<DatImageNamer> namer;
  if (request.dat_names != nullptr && !request.dat_names->empty()) {
    namer.emplace(*request.dat_names, paths_named_by_old_list(request, fs));
    context.input.namer = &*namer;
  }
  context.outcome.coverage.set_scanned_folder(folder.short_prefix, context.input.options.subfolders);
  scan_folder(context, folder.path, folder.short_prefix, folder.long_prefix, 0);
  report.roms_found = static_cast<int>(table.count());
  report.rejected_count = context.outcome.rejected_count();
  if (context.outcome.cancelled) {
    log_printf(sink, {LogKind::cancelled}, "cancelled");
    return BUILD_CANCELLED;
  }
  const int unnamed_images =
      explain_missing_short_names(fs, folder.path, folder.long_prefix,
                                  {context.outcome.unnamed_images, context.outcome.unnamed_folders}, sink);
  return merge_and_write(request, table, sink, report, fs, context.outcome.coverage, cancel_check,
                         unnamed_images);
}

}  // namespace quorbel
