#include "list_builder/build_run.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>
#include <string>

#include "dat/dat_image_namer.h"
#include "formats/romlist_format.h"
#include "list_builder/build_failure.h"
#include "list_builder/image_matching.h"
#include "list_builder/merge_and_write.h"
#include "list_builder/missing_short_names.h"
#include "list_builder/program_files.h"
#include "platform/path.h"
#include "scan/dir_listing.h"
#include "scan/rom_scan.h"

namespace quorbel {

namespace {

constexpr char SEPARATORS[] = "\\/";

// The folder to scan: its full path, the folder opened (null when it could
// not be, and open_error says why; the program folder's own handle or
// `opened`) and its relative paths from the program folder, in 8.3 names and
// in long names, "\" between components.
struct ScanFolder {
  std::string path;
  FolderHandle* handle = nullptr;
  std::unique_ptr<FolderHandle> opened;
  OsError open_error = 0;
  std::string short_prefix;
  std::string long_prefix;
};

// The next component of the text, taken off its front as strtok does with
// "\/" (empty components skipped); empty when none is left.
std::string_view next_component(std::string_view& rest) {
  const std::size_t start = std::min(rest.find_first_not_of(SEPARATORS), rest.size());
  rest.remove_prefix(start);
  const std::size_t end = std::min(rest.find_first_of(SEPARATORS), rest.size());
  const std::string_view component = rest.substr(0, end);
  rest.remove_prefix(end);
  return component;
}

void append_component(std::string& prefix, std::string_view name) {
  if (!prefix.empty()) prefix.push_back('\\');
  prefix.append(name);
}

// Walks scan_subpath down from the program folder, one listing and
// one open per component, each from the folder above it. On failure the
// reason is logged.
Status resolve_scan_folder(const BuildRequest& request, const LogSink& sink,
                           FolderHandle& program_folder, ScanFolder& folder) {
  std::string_view rest = request.scan_subpath;
  folder.handle = &program_folder;
  for (std::string_view part = next_component(rest); !part.empty(); part = next_component(rest)) {
    const std::string component(part);
    DirListing listing;
    const Status listed = folder.handle != nullptr
                              ? list_folder(*folder.handle, listing)
                              : Status(Fault::unreadable, {}, folder.open_error);
    // A folder on the way that is there but may not be read: said with why.
    if (!was_listed(listed) && !is_not_found(listed.os_error()) && listed.os_error() != 0) {
      const Status unreadable =
          folder_failure(!folder.long_prefix.empty() ? folder.long_prefix : request.program_dir,
                         listed.os_error());
      log_printf(sink,
                 {LogKind::folder_not_found, unreadable.path(), os_error_text(listed.os_error())},
                 "%s", failure_text(unreadable).c_str());
      return unreadable;
    }
    const std::optional<std::size_t> found =
        was_listed(listed) ? find_dir_entry(listing, component.c_str(), true) : std::nullopt;
    const DirEntry* entry = found ? &listing.entries[*found] : nullptr;
    if (entry == nullptr || entry->short_name[0] == '\0') {
      const Status missing(Fault::not_found, component, 0, {},
                           entry == nullptr ? SubFault::none : SubFault::no_short_name);
      log_printf(sink,
                 {entry == nullptr ? LogKind::folder_not_found : LogKind::no_short_name, component},
                 "%s", failure_text(missing).c_str());
      return missing;
    }
    Result<std::unique_ptr<FolderHandle>> opened = folder.handle->open_folder(entry->name);
    folder.opened = opened ? std::move(*opened) : nullptr;
    folder.handle = folder.opened.get();
    folder.open_error = opened.status().os_error();
    folder.path = join_path(folder.path, entry->name);
    append_component(folder.short_prefix, entry->short_name);
    append_component(folder.long_prefix, entry->name);
  }
  return {};
}

// Where the system shows a FAT card without its 8.3 names and the card
// itself could not be read for them, every image goes without one; where a
// character set of its 8.3 names cannot be converted, every name beyond
// ASCII. Said once, with what to do.
void say_why_short_names_are_unreadable(const Status& problem, const LogSink& sink) {
  if (problem) return;
  if (problem.sub_fault() == SubFault::no_converter) {
    const std::string reason = os_error_text(problem.os_error());
    log_printf(sink, {LogKind::volume_unreadable, {}, reason},
               "8.3 names beyond ASCII cannot be read exactly: the C library has no converter for "
               "%s%s%s%s",
               problem.path().c_str(), reason.empty() ? "" : " (", reason.c_str(),
               reason.empty() ? "" : ")");
    return;
  }
  const std::string& volume = problem.path();
  const std::string reason = status_reason(problem);
  log_printf(
      sink, {LogKind::volume_unreadable, volume, reason}, "cannot read the 8.3 names from %s%s%s%s",
      volume.c_str(), reason.empty() ? "" : ": ", reason.c_str(),
      is_access_denied(problem.os_error()) ? " (run again as root, for example with sudo)" : "");
}

// The 8.3 paths whose names the merge takes from the old list: the scan
// need not name those images again. A name that the record says was made
// from its file is named again.
std::vector<std::string> paths_named_by_old_list(const BuildRequest& request, const OldFiles& old) {
  std::vector<std::string> paths;
  if (!request.opt_update_list) return paths;
  const CheckedRecord record = check_record(old.entries, *old.index, old.files.record);
  for (std::size_t i = 0; i < old.entries.count(); ++i) {
    const LineRecordView* line = record.of_entry[i];
    if (line != nullptr &&
        (line->origin == NameOrigin::file_name || line->origin == NameOrigin::tidy))
      continue;
    paths.emplace_back(short_path_of(old.entries.entries[i]));
  }
  return paths;
}

}  // namespace

ScanOptions scan_options(const BuildRequest& request) {
  return {.subfolders = request.opt_subfolders,
          .check_signature = request.opt_check_signature,
          .keep_long_names = request.opt_tidy_names};
}

Status build_rom_list(const BuildRequest& request, BuildReport& report, const LogSink& sink,
                      const CancelCheck& cancel_check, FileSystem& fs, ScanProgress* progress) {
  report = BuildReport{};
  report.dat_files = request.dat_names != nullptr && !request.dat_names->empty();
  ScanFolder folder;
  folder.path = request.program_dir;
  // Opened once: whatever is put at its path meanwhile, the run reads and
  // writes this folder, and ends when the path leads elsewhere.
  Result<std::unique_ptr<FolderHandle>> opened = fs.open_folder(folder.path);
  if (!opened) {
    const Status missing = folder_failure(request.program_dir, opened.status().os_error());
    log_printf(sink, {LogKind::folder_not_found, missing.path()}, "%s",
               failure_text(missing).c_str());
    return missing;
  }
  const std::unique_ptr<FolderHandle> program_folder = std::move(*opened);
  // Said before the scan, whose every image it explains; a set that cannot
  // be converted only once a name needed it.
  const Status short_names = fs.check_short_names(folder.path);
  if (short_names.sub_fault() != SubFault::no_converter)
    say_why_short_names_are_unreadable(short_names, sink);
  if (Status resolved = resolve_scan_folder(request, sink, *program_folder, folder); !resolved)
    return resolved;

  // Read before the scan, which then knows how many images to expect and
  // which of them the old list names.
  OldFiles old;
  if (Status read = read_old_files(request, *program_folder, fs, report, sink, old); !read)
    return read;
  RomTable table;
  table.entries.reserve(old.entries.count());
  table.files.reserve(old.entries.count());
  ScanContext context;
  context.input.options = scan_options(request);
  context.input.table = &table;
  context.input.log = sink;
  context.input.cancel_check = cancel_check;
  context.input.fs = &fs;
  context.input.progress = progress;
  std::optional<DatImageNamer> namer;
  if (request.dat_names != nullptr && !request.dat_names->empty()) {
    namer.emplace(*request.dat_names, paths_named_by_old_list(request, old));
    context.input.namer = &*namer;
  }
  context.outcome.coverage.set_scanned_folder(folder.short_prefix,
                                              context.input.options.subfolders);
  scan_folder(context, folder.handle, folder.open_error, folder.short_prefix, folder.long_prefix,
              0);
  report.roms_found = static_cast<int>(table.count());
  report.rejected_count = context.outcome.rejected_count();
  if (context.outcome.cancelled) {
    const Status cancelled(Fault::cancelled);
    log_printf(sink, {LogKind::cancelled}, "%s", failure_text(cancelled).c_str());
    return cancelled;
  }
  if (short_names.sub_fault() == SubFault::no_converter && context.outcome.inexact_names != 0)
    say_why_short_names_are_unreadable(short_names, sink);
  const UnnamedCount unnamed = explain_missing_short_names(
      fs, folder.path, folder.long_prefix,
      {context.outcome.unnamed_images, context.outcome.unnamed_folders}, sink);
  return merge_with_old_files(request, table, old, sink, report, fs, *program_folder,
                              context.outcome.coverage, cancel_check, unnamed);
}

}  // namespace quorbel
