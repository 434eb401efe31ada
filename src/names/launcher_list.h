// The launcher's list as the names commands find it in the program folder:
// its distinct entries and its lines, or why there is none to work on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "common/status.h"
#include "formats/line_record_format.h"
#include "formats/list_item.h"
#include "formats/rom_table.h"
#include "list_builder/build_request.h"
#include "list_builder/program_files.h"
#include "platform/file_system.h"

namespace quorbel {

struct LauncherList {
  LauncherFiles files;
  RomTable entries;             // distinct paths, in the order of their first line
  std::vector<ListItem> lines;  // every line of the file, in file order
  // The record beside the list; empty when it is missing, damaged or foreign.
  std::vector<LineRecord> record;
  // The program folder, opened once: the list is read and written through it.
  std::unique_ptr<FolderHandle> folder;
  // For writing: the card's lock, held until the list goes.
  std::unique_ptr<FolderLock> lock;
};

// How a command that will write the list back reaches it, and writes it.
struct ListWriting {
  LogSink sink;
  bool preview = false;  // nothing is written
  // Writes even where names that cannot be read would be lost (a ".bak",
  // or a damaged file that restore_cut_off_run would replace).
  bool force = false;
};

// program_dir is UTF-8. With writing, for a command that will write the list
// back: the folder is locked first unless in a preview (busy, logged, when
// another run kept it for the whole wait: nothing is read then), and what a
// cut-off run left broken is put back and logged there (restore_cut_off_run;
// a preview takes what it would put back, and the question at which the
// command for real would stop goes to report's real_run_stop). Why there is
// no list to work on: too_long (program_dir is longer than a run takes),
// not_found (no list in program_dir, the path: SubFault::no_list_file),
// unreadable (the list's native path, or program_dir, and the system's
// reason), refused (what restore_cut_off_run kept) or damaged (the list's
// path).
Result<LauncherList> read_launcher_list(std::string_view program_dir, FileSystem& fs,
                                        const ListWriting* writing = nullptr,
                                        BuildReport* report = nullptr);

// What a names command ends with when read_launcher_list gave it no list: the
// failure, but none for a preview that met the question at which the command
// for real stops (in report's real_run_stop), since that preview is done.
inline Status unread_list_result(Status failure, const BuildReport& report) {
  return report.real_run_stop.ok() ? failure : Status();
}

// Whether the list's lines hold each ROM under the initial of its 8.3 name
// too, as a build run lays them out by default; none when they do not show
// it (every name begins as its 8.3 name does).
std::optional<bool> lists_short_initial_lines(const LauncherList& list);

// The entries, their names changed, written back as a run writes them: laid
// out again (a name may move its lines to another section) in the scan
// order that the old lines imply, "VRAX.FAV" re-pointed; nothing is written
// with preview. Without force, a ".bak" whose names cannot be read is kept
// (refused, its path; a preview notes it in real_run_stop unless the read
// put an earlier stop there). record is written beside the list. Fills
// report; the result of publish_list.
Status publish_launcher_list(std::string_view program_dir, LauncherList& list, bool short_initial,
                             const ListWriting& writing, BuildReport& report,
                             std::vector<LineRecord> record);

}  // namespace quorbel
