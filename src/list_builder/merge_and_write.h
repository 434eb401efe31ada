// The second half of a run: the old files read, names merged, lines ordered,
// limits warned, and the new files written.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/log.h"
#include "common/status.h"
#include "formats/line_record_format.h"
#include "formats/path_index.h"
#include "formats/rom_table.h"
#include "list_builder/build_request.h"
#include "list_builder/favourites.h"
#include "list_builder/missing_short_names.h"
#include "list_builder/program_files.h"
#include "list_builder/section_limits.h"
#include "platform/file_system.h"
#include "scan/scan_coverage.h"

namespace quorbel {

// What a run reads of the program folder before it scans, once, under the
// lock that it holds until its last file is replaced: the launcher's files
// as putting back what a cut-off run left made them, and the old list's
// entries.
struct OldFiles {
  OldFiles() = default;
  OldFiles(OldFiles&&) = delete;  // index sees into entries where they are

  std::unique_ptr<FolderLock> lock;  // none for a preview, or where the system has no locks
  LauncherFiles files;
  RomTable entries;  // empty when the list holds none or cannot be read
  Status parsed;     // why the list's bytes could not be read, or ok
  // The paths of entries, indexed as the list was read; set by read_old_files.
  std::optional<PathIndex> index;
};

// Locks the program folder (card; not for a preview), reads its launcher
// files and puts back what a cut-off run left (restore_cut_off_run), then
// reads the old list's entries. busy or not_written (the folder replaced),
// logged, or what the restore's question kept.
Status read_old_files(const BuildRequest& request, FolderHandle& program_folder, FileSystem& fs,
                      BuildReport& report, const LogSink& sink, OldFiles& old);

// The run after its scan, on the files that read_old_files read: a real run
// first checks that the program folder's path still leads to card
// (not_written, FOLDER_REPLACED, logged). As merge_and_write otherwise.
Status merge_with_old_files(const BuildRequest& request, RomTable& table, const OldFiles& old,
                            const LogSink& sink, BuildReport& report, FileSystem& fs,
                            FolderHandle& program_folder, const ScanCoverage& coverage = {},
                            const CancelCheck& cancel_check = {}, const UnnamedCount& unnamed = {});

// read_old_files, then merge_with_old_files. Done, or too_many, refused or
// unreadable (a question answered no),
// not_written or too_long (the list's write), busy or cancelled; each logged
// (failure_text). May replace the display names of table's entries with
// those of the old list, and adds the old lines that the scan did not look
// at (coverage; by default it looked everywhere) as they are. cancel_check,
// when given, is asked before the first write and between the list and the
// favourites: a file under way is always finished. unnamed: the images and
// folders that the file system left without an 8.3 name, which the table
// lacks although they are there. program_folder: as the run
// opened it, through which its files are read and written.
Status merge_and_write(const BuildRequest& request, RomTable& table, const LogSink& sink,
                       BuildReport& report, FileSystem& fs, FolderHandle& program_folder,
                       const ScanCoverage& coverage = {}, const CancelCheck& cancel_check = {},
                       const UnnamedCount& unnamed = {});

// Puts back what a replacement that a power cut or a pulled card stopped
// left broken (plan_restore), the favourites only with
// opt_update_favourites; called with the folder locked, before the files'
// bytes are used. Where the damaged bytes could only be kept in place of
// another file of their kind in ".bak", confirm_losing_unreadable_names is
// asked first: no keeps everything (unreadable, logged). A preview writes
// nothing and asks nobody: files take the bytes that a real run would put
// back, and the first question that it would ask goes to real_run_stop.
Status restore_cut_off_run(const BuildRequest& request, FolderHandle& program_folder,
                           LauncherFiles& files, BuildReport& report, const LogSink& sink);

// What a run writes beside the list: the record of its lines' files, and
// where the favourites of paths that changed hands go.
struct ListRecord {
  std::vector<LineRecordView> lines;  // seen in the run's table and the old record
  FollowedPaths followed;
  // The lines are those of the record as read, one for one: the card holds
  // their bytes already (lines is then left empty).
  bool as_read = false;
};

// Every change to the list ends here, once the table's names are final: the
// lines made with opt_short_initial and put in list order, the section limits
// warned, then (unless opt_preview) the list written to the program folder
// under the name that `files` found and the favourites re-pointed at it (with
// opt_update_favourites). Before the first write may_write, when given, is
// asked, then confirm_losing_unreadable_names when the write would refresh a
// ".bak" whose names cannot be read; a failure of either writes nothing and
// is the result. A preview meets the same questions without asking them: the
// first one that a real run would ask goes to real_run_stop, logged
// (may_write must do the same with its own). Fills list_entries,
// warning_count, list_written, fav_written, fav_kept, fav_removed,
// fav_status and real_run_stop; done, too_many, not_written, too_long,
// cancelled, unreadable (the ".bak") or what may_write gave. record, when
// given, is written right after the list (a failure is logged, the run goes
// on) and its followed paths lead the favourites; null leaves the record as
// it is.
Status publish_list(const BuildRequest& request, const LauncherFiles& files, const RomTable& table,
                    const LogSink& sink, BuildReport& report, FolderHandle& program_folder,
                    const std::function<Status()>& may_write = {},
                    const CancelCheck& cancel_check = {}, const ListRecord* record = nullptr);

}  // namespace quorbel
