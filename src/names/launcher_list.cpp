/*
 * Reads the launcher's list from the program folder and writes it back through the same open
 * folder. The LauncherList from read_launcher_list goes on to publish_launcher_list with its
 * entries changed; it carries the folder handle and, for a real write, the lock, so both stay held
 * between the two calls. Both calls take their request from writing_request, so restoring and
 * publishing follow the same preview and force settings.
 */
#include "names/launcher_list.h"

#include "formats/romlist_format.h"
#include "list_builder/build_failure.h"
#include "list_builder/list_order.h"
#include "list_builder/merge_and_write.h"
#include "names/list_scan_order.h"

namespace quorbel {

namespace {

// A run's request for writing the list back as a names command does.
BuildRequest writing_request(std::string_view program_dir, const ListWriting& writing) {
  BuildRequest request;
  request.program_dir = program_dir;
  request.opt_update_favourites = true;
  request.opt_preview = writing.preview;
  // Without force the answer is a fixed no, and nobody is asked; with force the callback stays
  // unset.
  if (!writing.force)
    request.confirm_losing_unreadable_names = [](const std::string&, const std::string&) {
      return false;
    };
  return request;
}

// A missing program folder and a missing list file both end in this status.
Status no_list_in(std::string_view program_dir) {
  return Status(Fault::not_found, std::string(program_dir), 0, {}, SubFault::no_list_file);
}

// The record beside the list, as the program folder's files read it; none
// where it is missing, damaged or foreign.
std::vector<LineRecord> read_record(const LauncherFile& file) {
  if (!file.bytes) return {};
  // The failure is not passed on: a bad record must not keep the list from being read.
  Result<std::vector<LineRecord>> record = read_line_record(file.bytes->bytes());
  return record ? std::move(*record) : std::vector<LineRecord>();
}

}  // namespace

Result<LauncherList> read_launcher_list(std::string_view program_dir, FileSystem& fs,
                                        const ListWriting* writing, BuildReport* report) {
  if (program_dir.size() > MAX_PROGRAM_DIR_BYTES)
    return Status(Fault::too_long, std::string(program_dir));
  LauncherList list;
  Result<std::unique_ptr<FolderHandle>> opened = fs.open_folder(program_dir);
  if (!opened) {
    const Status failed = folder_failure(std::string(program_dir), opened.status().os_error());
    return failed.fault() == Fault::not_found ? no_list_in(program_dir) : failed;
  }
  list.folder = std::move(*opened);
  // The lock comes before the files are read, or another run could change them between this read
  // and the write.
  if (writing != nullptr && !writing->preview) {
    Result<std::unique_ptr<FolderLock>> locked =
        lock_program_dir(program_dir, *list.folder, writing->sink, fs);
    if (!locked) return locked.status();
    // From here on an early return destroys list and so lets the lock go.
    list.lock = std::move(*locked);
  }
  list.files = read_launcher_files(*list.folder);
  // Comes before the checks below, as it may put back a list that a cut-off run left broken.
  if (writing != nullptr) {
    BuildReport unused;
    if (Status kept =
            restore_cut_off_run(writing_request(program_dir, *writing), *list.folder, list.files,
                                report != nullptr ? *report : unused, writing->sink);
        !kept)
      return kept;
  }
  const LauncherFile& file = list.files.list;
  const std::string path = launcher_file_path(program_dir, file.name);
  // Tested before bytes: a file that is there but could not be read is unreadable, not missing.
  if (!file.found) return no_list_in(program_dir);
  if (!file.bytes)
    return Status(Fault::unreadable, path, file.read_error, file.read_detail, file.read_sub_fault);
  if (!read_rom_list(file.bytes->data(), file.bytes->size(), list.entries, &list.lines))
    return Status(Fault::damaged, path);
  list.record = read_record(list.files.record);
  return list;
}

std::optional<bool> lists_short_initial_lines(const LauncherList& list) {
  // Only the second line under the 8.3 initial gives an entry two lines.
  if (list.lines.size() > list.entries.count()) return true;
  // With 3 entries and 3 lines, a layout of 4 under both initials shows that the second lines were
  // left out. A layout of 3 would look the same either way, so there is no answer.
  if (build_list_items(list.entries, ListedUnder::both_initials).size() > list.entries.count())
    return false;
  return std::nullopt;
}

Status publish_launcher_list(std::string_view program_dir, LauncherList& list, bool short_initial,
                             const ListWriting& writing, BuildReport& report,
                             std::vector<LineRecord> record) {
  BuildRequest request = writing_request(program_dir, writing);
  request.opt_short_initial = short_initial;
  // Must come before publishing, which lays the lines out anew: the old lines are what the scan
  // order is worked out from.
  restore_scan_order(list.entries, list.lines);
  BuildReport fresh;
  // The one thing kept from the old report: the read may have noted there where a real run would
  // stop.
  fresh.real_run_stop = std::move(report.real_run_stop);
  report = std::move(fresh);
  ListRecord written;
  written.lines.reserve(record.size());
  // record is held by value, so it outlives the views until publish_list returns.
  for (const LineRecord& line : record) written.lines.push_back(line.view());
  return publish_list(request, list.files, list.entries, writing.sink, report, *list.folder, {}, {},
                      &written);
}

}  // namespace quorbel
