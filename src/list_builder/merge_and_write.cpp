#include "list_builder/merge_and_write.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "formats/path_index.h"
#include "formats/romlist_format.h"
#include "list_builder/build_failure.h"
#include "list_builder/favourites.h"
#include "list_builder/image_matching.h"
#include "list_builder/list_order.h"
#include "list_builder/tidy_name_rule.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

// What the merge found of the old list's lines whose ROMs the table lacks.
struct MergedOld {
  std::vector<RomEntry> unchecked;                       // not looked at: kept as they are
  std::vector<const LineRecordView*> unchecked_records;  // the record's line of each, or null
  std::vector<std::string> gone;  // the 8.3 paths removed, as the list is shown
  int outside = 0;
  int unread = 0;
  int name_not_known = 0;
};

// Takes the display names of the old lines that the images continue over
// (unless the run names the image itself) and counts new, kept and
// followed entries; then the old entries that no image continues: gone
// where the scan looked (counted; a line whose path another file took is
// said by the matching), kept as they are where it did not (for the table
// once its new names are made). The old entries are distinct paths, so an
// old entry is continued by at most one image.
MergedOld merge_old_entries(RomTable& table, const RomTable& old_entries,
                            const ImageMatches& matches, const ImageNames& names,
                            const CheckedRecord& record, const ScanCoverage& coverage,
                            BuildReport& report) {
  std::vector<bool> still_listed(old_entries.count(), false);
  std::vector<bool> replaced(old_entries.count(), false);
  for (const ImageMatches::Replaced& r : matches.replaced)
    replaced[static_cast<std::size_t>(r.old_entry)] = true;
  for (std::size_t i = 0; i < table.count(); ++i) {
    const ImageMatch& match = matches.of_image[i];
    if (match.old_entry < 0) {
      ++report.new_count;
      continue;
    }
    const RomEntry& kept = old_entries.entries[static_cast<std::size_t>(match.old_entry)];
    if (!names.named_by_run[i])
      std::memcpy(table.entries[i].display_name, kept.display_name, DISPLAY_NAME_SIZE);
    still_listed[static_cast<std::size_t>(match.old_entry)] = true;
    ++(match.moved ? report.followed_count : report.kept_count);
  }
  MergedOld merged;
  for (std::size_t i = 0; i < old_entries.count(); ++i) {
    if (still_listed[i]) continue;
    if (replaced[i]) {
      ++report.removed_count;
      continue;
    }
    const RomEntry& old = old_entries.entries[i];
    if (const NotLookedAt why = coverage.why_not(old.short_path); why != NotLookedAt::no) {
      ++(why == NotLookedAt::outside  ? merged.outside
         : why == NotLookedAt::unread ? merged.unread
                                      : merged.name_not_known);
      merged.unchecked.push_back(old);
      merged.unchecked_records.push_back(record.of_entry[i]);
      continue;
    }
    ++report.removed_count;
    // The list's bytes, read as Windows-1252 wherever the list is shown.
    merged.gone.push_back(cp1252_to_utf8(old.short_path));
  }
  report.unchecked_count = merged.outside + merged.unread + merged.name_not_known;
  return merged;
}

// The lines that go, and those kept as they are. A removal that a guard's
// question still stands before is what the run would do, not what it did.
void log_merge(const MergedOld& merged, bool awaits_answer, const LogSink& sink) {
  for (const std::string& path : merged.gone)
    log_printf(sink, {LogKind::removed, path}, "%s: %s",
               awaits_answer ? "would remove from list" : "removed from list", path.c_str());
  const auto kept = [&sink](int count, const char* where) {
    if (count != 0)
      log_printf(sink, {LogKind::not_looked_at}, "kept as they are (not looked at): %d %s %s",
                 count, count == 1 ? "line" : "lines", where);
  };
  kept(merged.outside, "outside the folder scanned");
  kept(merged.unread, "of ROMs that could not be read");
  kept(merged.name_not_known, "where 8.3 names could not be told");
}

// A run that keeps none of the old list's ROMs (by path) would lose every
// name typed into it (and the favourites that point at them). Also without
// opt_update_list: the names go then, but not every ROM.
bool removes_every_line(const RomTable& old_entries, const PathIndex& old_index,
                        const RomTable& table) {
  return old_entries.count() != 0 &&
         std::none_of(table.entries.begin(), table.entries.end(), [&](const RomEntry& entry) {
           return old_index.find(short_path_of(entry)).has_value();
         });
}

// The lines of the old list, as its header counts them.
int old_line_count(const LauncherFile& list) {
  ListFileHeader header;
  return list.bytes && decode_list_header(list.bytes->bytes(), header)
             ? static_cast<int>(header.line_count)
             : 0;
}

// What the guard says of a run that would empty the old list (UTF-8).
std::string every_line_reason(const LauncherFile& list) {
  return std::string(EVERY_LINE_REMOVED) + list.name + " (" + std::to_string(old_line_count(list)) +
         " in all)";
}

// Where a run that would lose names meets its question. A real run asks
// (nobody to ask: it goes on) and on no writes nothing: the refusal, logged.
// A preview asks nobody; it says where the same run for real would stop and
// keeps the first such place in the report. The line's reason: the system's
// or the damage for a file that cannot be read, else the refusal's detail.
Status meet_guard(const BuildRequest& request, const Status& refusal,
                  const std::function<bool()>& ask, BuildReport& report, const LogSink& sink) {
  if (!ask) return {};
  const std::string reason = status_reason(refusal);
  if (request.opt_preview) {
    if (!report.real_run_stop.ok()) return {};
    report.real_run_stop = refusal;
    log_printf(sink, {LogKind::would_stop, refusal.path(), reason},
               "a real run would stop here: %s", kept_reason(refusal).c_str());
    return {};
  }
  if (ask()) return {};
  log_printf(sink, {LogKind::nothing_written, refusal.path(), reason}, "%s",
             failure_text(refusal).c_str());
  return refusal;
}

// The run would empty the old list of every line it has.
bool asks_before_removing_every_line(const BuildRequest& request, bool removes_every_line) {
  return request.confirm_removing_every_line && removes_every_line;
}

Status may_remove_every_line(const BuildRequest& request, const LauncherFile& list,
                             bool removes_every_line, BuildReport& report, const LogSink& sink) {
  if (!asks_before_removing_every_line(request, removes_every_line)) return {};
  const int old_lines = old_line_count(list);
  const Status refusal(Fault::refused, list.name, 0, every_line_reason(list),
                       SubFault::every_line_removed);
  return meet_guard(
      request, refusal, [&] { return request.confirm_removing_every_line(old_lines); }, report,
      sink);
}

// Lines removed while the file system left images or folders without a name
// may be theirs: the images are there, only unnamed.
bool asks_before_removing_beside_unnamed(const BuildRequest& request, const BuildReport& report,
                                         const UnnamedCount& unnamed) {
  return request.confirm_removing_beside_unnamed && report.removed_count != 0 &&
         unnamed.total() != 0;
}

Status may_remove_beside_unnamed(const BuildRequest& request, const LauncherFile& list,
                                 BuildReport& report, const UnnamedCount& unnamed,
                                 const LogSink& sink) {
  if (!asks_before_removing_beside_unnamed(request, report, unnamed)) return {};
  char images[32] = "";
  if (unnamed.images != 0)
    format_bounded(images, sizeof images, "%d image%s", unnamed.images,
                   unnamed.images == 1 ? "" : "s");
  char folders[32] = "";
  if (unnamed.folders != 0)
    format_bounded(folders, sizeof folders, "%s%d folder%s", images[0] != '\0' ? " and " : "",
                   unnamed.folders, unnamed.folders == 1 ? "" : "s");
  char reason[LOG_BUFFER_SIZE];
  format_bounded(
      reason, sizeof reason,
      "%s%s %s no 8.3 name on this file system, and the run would remove %d line%s of %s", images,
      folders, unnamed.total() == 1 ? "has" : "have", report.removed_count,
      report.removed_count == 1 ? "" : "s", list.name.c_str());
  const int removed = report.removed_count;
  return meet_guard(
      request, Status(Fault::refused, list.name, 0, reason, SubFault::removes_beside_unnamed),
      [&] { return request.confirm_removing_beside_unnamed(removed, unnamed.total()); }, report,
      sink);
}

// A file that holds typed names and cannot be read: its native path
// and why, the system's reason or what is damaged.
struct NamesProblem {
  std::string file;
  OsError error = 0;
  std::string damage;
  std::string why() const { return error != 0 ? os_error_text(error) : damage; }
  // What the guard says when the answer is no.
  Status refusal() const {
    return Status(Fault::refused, file, error, damage, SubFault::names_unreadable);
  }
};

// Reads the old list into old_entries; what keeps its names from being read,
// or nothing. A file with nothing in it to read (a pipe, a dangling link)
// holds no names.
std::optional<NamesProblem> list_problem(const LauncherFile& list, const Status& parsed) {
  if (!list.found) return std::nullopt;
  if (!list.bytes) {
    if ((list.read_error == 0 && list.read_detail.empty()) || is_not_found(list.read_error))
      return std::nullopt;
    return NamesProblem{list.name, list.read_error, list.read_detail};
  }
  if (parsed) return std::nullopt;
  return NamesProblem{list.name, 0, "damaged: " + parsed.detail()};
}

// An empty list holds no names to lose: it is ignored as empty, not as unreadable.
void log_ignored_list(const NamesProblem& problem, bool empty, const LogSink& sink) {
  log_printf(sink,
             {LogKind::unreadable_list, problem.file, empty ? "empty (0 bytes)" : problem.why()},
             "existing romList.lch ignored (%s)", empty ? "empty" : "unreadable");
}

// What keeps the names in a ".bak" of `size` bytes, which begin with head,
// from being read, or nothing. One that is no list at all (empty, or another
// file's bytes) holds no names to keep.
std::optional<NamesProblem> backup_damage(const std::string& path,
                                          std::span<const std::uint8_t> head, std::uint64_t size) {
  if (!is_rom_list_file(head)) return std::nullopt;
  const Status checked = check_rom_list_header(head, size);
  if (checked) return std::nullopt;
  return NamesProblem{path, 0, "damaged: " + checked.detail()};
}

// The first bytes of a file, up to the fixed part of a list, and its size.
struct FileHead {
  std::uint8_t bytes[ROMLIST_FIXED_SIZE];
  std::size_t length = 0;
  std::uint64_t size = 0;
  std::span<const std::uint8_t> head() const { return {bytes, length}; }
};

// Nothing where the file is no plain file to read; why it cannot be read.
Result<std::optional<FileHead>> read_head(FolderHandle& program_folder, std::string_view name) {
  Result<std::unique_ptr<ReadHandle>> file = program_folder.open_trusted_read(name);
  if (!file) return file.status();
  const Result<std::int64_t> size = (*file)->size();
  if (!size || *size < 0) return std::optional<FileHead>();
  FileHead head;
  head.size = static_cast<std::uint64_t>(*size);
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(head.size, sizeof head.bytes));
  while (head.length < wanted) {
    const Result<int> got =
        (*file)->read_at(static_cast<std::int64_t>(head.length), head.bytes + head.length,
                         static_cast<int>(wanted - head.length));
    if (!got) return got.status();
    if (*got == 0) break;
    head.length += static_cast<std::size_t>(*got);
  }
  return std::optional<FileHead>(head);
}

// The ".bak" of a list keeps the only copy of the names of the list that it
// was made from, when that one could not be read.
std::optional<NamesProblem> backup_problem(std::string_view program_dir, const LauncherFile& list,
                                           FolderHandle& program_folder) {
  const std::string name = list.name + ".bak";
  const std::optional<std::string> path = program_file_path(program_dir, name);
  if (!path) return std::nullopt;
  if (list.planned_backup) {
    const std::span<const std::uint8_t> bytes = list.planned_backup->bytes();
    return backup_damage(*path, bytes.first(std::min(bytes.size(), ROMLIST_FIXED_SIZE)),
                         bytes.size());
  }
  if (program_folder.kind(name) != PathKind::file) return std::nullopt;
  // Only the header: the names are about to be replaced, not read.
  const Result<std::optional<FileHead>> read = read_head(program_folder, name);
  if (!read) {
    const OsError error = read.status().os_error();
    if (error == 0 || is_not_found(error)) return std::nullopt;
    return NamesProblem{*path, error, {}};
  }
  if (!*read) return std::nullopt;
  return backup_damage(*path, (*read)->head(), (*read)->size);
}

// Whether a run may go on and lose the names of a file it cannot read.
Status may_lose_names(const BuildRequest& request, const NamesProblem& problem, BuildReport& report,
                      const LogSink& sink) {
  const auto& confirm = request.confirm_losing_unreadable_names;
  if (!confirm) return {};
  return meet_guard(
      request, problem.refusal(), [&] { return confirm(problem.file, problem.why()); }, report,
      sink);
}

// Writing the list refreshes its ".bak" from it (when there is a list that
// holds bytes to copy; an empty one leaves the ".bak" alone): every writer
// asks first when that ".bak" holds names that cannot be read.
Status may_refresh_backup(const BuildRequest& request, const LauncherFile& list,
                          BuildReport& report, const LogSink& sink, FolderHandle& program_folder) {
  if (!list.bytes || list.bytes->size() == 0) return {};
  const std::optional<NamesProblem> backup =
      backup_problem(request.program_dir, list, program_folder);
  return backup ? may_lose_names(request, *backup, report, sink) : Status();
}

// Whether the run may go on from the old list's entries as read. A run that
// would replace a list whose names it cannot read asks first; the answer no keeps everything
// as it is (the guard's refusal). Where nobody is asked ("/go") the log still
// says that the list was ignored.
Status may_replace_old_list(const BuildRequest& request, std::string_view program_dir,
                            const LauncherFile& list, const Status& parsed, BuildReport& report,
                            const LogSink& sink) {
  std::optional<NamesProblem> problem = list_problem(list, parsed);
  if (!request.opt_update_list || !problem) return {};  // without it, its names are given up
  problem->file = program_file_path(program_dir, problem->file).value_or(problem->file);
  const bool empty = list.bytes && list.bytes->size() == 0;
  if (!empty)
    if (Status kept = may_lose_names(request, *problem, report, sink); !kept) return kept;
  log_ignored_list(*problem, empty, sink);
  return {};
}

// Whether a restore that would lose the damaged bytes of a file or the
// other file that its ".bak" holds is asked about (and so, in a preview,
// would stop a real run).
bool asks_before(const BuildRequest& request, const Restore& restore) {
  return !restore.loses_backup.ok() && request.confirm_losing_unreadable_names;
}

// A run stopped at the user's word, logged.
Status cancelled(std::string_view what_became_of_the_files, const LogSink& sink) {
  const Status status(Fault::cancelled, {}, 0, std::string(what_became_of_the_files));
  log_printf(sink, {LogKind::cancelled}, "%s", failure_text(status).c_str());
  return status;
}

// Each image that a DAT named, with the name it gets; a line that keeps its
// old name has that one instead.
void say_names_from_dats(const RomTable& table, const ImageNames& names, const LogSink& sink,
                         BuildReport& report) {
  for (const ContentNamed& named : table.content_named) {
    const std::size_t i = named.entry;
    const RomEntry& entry = table.entries[i];
    if (!names.named_by_run[i]) continue;
    ++report.dat_named;
    const std::string path = cp1252_to_utf8(short_path_of(entry));
    log_printf(sink, {LogKind::named_from_dat, path}, "named \"%s\" from a DAT file: %s",
               cp1252_to_utf8(display_name_of(entry)).c_str(), path.c_str());
  }
}

// The record written with the list: a line for each image of the scan, as
// its file and its name's source are now, and the recorded line of each old
// line kept unchecked (the same name and size: it was not looked at), each
// given to take in order until it says no. The table is final (its
// unchecked lines appended after the images): the lines see into it.
template <typename Take>
bool each_record_line(const RomTable& table, const ImageNames& names, const MergedOld& merged,
                      Take&& take) {
  for (std::size_t i = 0; i < table.files.size(); ++i)
    if (!take(line_record_of(table.entries[i], table.files[i], names.sources[i]))) return false;
  for (const LineRecordView* line : merged.unchecked_records)
    if (line != nullptr && !take(*line)) return false;
  return true;
}

// A warm run over an unchanged card gives the record's lines again: they are
// compared where they stand, and neither gathered nor encoded.
ListRecord list_record(const RomTable& table, const ImageNames& names, const MergedOld& merged,
                       const CheckedRecord& read) {
  ListRecord record;
  if (table.files.size() + merged.unchecked.size() != table.count()) return record;
  if (read.whole()) {
    std::size_t at = 0;
    record.as_read = each_record_line(table, names, merged,
                                      [&](const LineRecordView& line) {
                                        return at < read.lines.size() && line == read.lines[at++];
                                      }) &&
                     at == read.lines.size();
    if (record.as_read) return record;
  }
  record.lines.reserve(table.count());
  each_record_line(table, names, merged, [&](const LineRecordView& line) {
    record.lines.push_back(line);
    return true;
  });
  return record;
}

}  // namespace

Status restore_cut_off_run(const BuildRequest& request, FolderHandle& program_folder,
                           LauncherFiles& files, BuildReport& report, const LogSink& sink) {
  // The favourites are only ever rewritten, never made: missing, they stay so.
  const struct {
    LauncherFile* file;
    LauncherFileKind kind;
  } candidates[] = {
      {&files.list, LauncherFileKind::list},
      {request.opt_update_favourites && files.favourites.found ? &files.favourites : nullptr,
       LauncherFileKind::favourites},
      // A record's first write cut off costs only what it would remember:
      // a missing one is not looked for beside its ".tmp".
      {files.record.found ? &files.record : nullptr, LauncherFileKind::record}};
  for (const auto& [file, kind] : candidates) {
    if (file == nullptr) continue;
    std::optional<Restore> restore = plan_restore(request.program_dir, program_folder, *file, kind);
    if (!restore) continue;
    // The record holds nothing typed: its restore asks nobody.
    if (kind != LauncherFileKind::record && asks_before(request, *restore)) {
      const Status& loses = restore->loses_backup;
      const auto& confirm = request.confirm_losing_unreadable_names;
      if (Status may = meet_guard(
              request, loses, [&] { return confirm(loses.path(), loses.detail()); }, report, sink);
          !may)
        return may;
      // A preview goes on as the real run that stops here leaves the files.
      if (request.opt_preview) continue;
    }
    restore_file(std::move(*restore), program_folder, *file, request.opt_preview, sink);
  }
  return {};
}

Status read_old_files(const BuildRequest& request, FolderHandle& program_folder, FileSystem& fs,
                      BuildReport& report, const LogSink& sink, OldFiles& old) {
  if (!request.opt_preview) {
    Result<std::unique_ptr<FolderLock>> locked =
        lock_program_dir(request.program_dir, program_folder, sink, fs);
    if (!locked) return locked.status();
    old.lock = std::move(*locked);
  }
  old.files = read_launcher_files(program_folder);
  if (Status kept = restore_cut_off_run(request, program_folder, old.files, report, sink); !kept)
    return kept;
  if (const std::optional<ByteBuffer>& bytes = old.files.list.bytes)
    old.parsed = read_rom_list(bytes->bytes(), old.entries, old.index);
  if (!old.index) old.index.emplace(old.entries);
  return {};
}

Status merge_and_write(const BuildRequest& request, RomTable& table, const LogSink& sink,
                       BuildReport& report, FileSystem& fs, FolderHandle& program_folder,
                       const ScanCoverage& coverage, const CancelCheck& cancel_check,
                       const UnnamedCount& unnamed) {
  OldFiles old;
  if (Status read = read_old_files(request, program_folder, fs, report, sink, old); !read)
    return read;
  return merge_with_old_files(request, table, old, sink, report, fs, program_folder, coverage,
                              cancel_check, unnamed);
}

namespace {

// What the merge leaves for the writes: the record to write (its lines see
// into names, kept with it) and whether the run empties the old list. The
// merge's own tables go before the writes, whose buffers take their memory.
struct MergedTable {
  ListRecord written;
  ImageNames names;
  bool empties = false;
};

// The table's names merged with the old list's, the old lines kept as they
// are appended, and what the merge did logged.
MergedTable merge_table(const BuildRequest& request, RomTable& table, const OldFiles& old,
                        const LogSink& sink, BuildReport& report, const ScanCoverage& coverage,
                        const UnnamedCount& unnamed) {
  // One index of the old list, made as it was read, for the merge, the names
  // and the guard. Without opt_update_list no name is taken over and no line
  // kept unchecked.
  const RomTable& old_entries = old.entries;
  const PathIndex& old_index = *old.index;
  const RomTable none;
  const PathIndex none_index(none);
  const RomTable& merged = request.opt_update_list ? old_entries : none;
  const PathIndex& merged_index = request.opt_update_list ? old_index : none_index;
  const CheckedRecord record = check_record(merged, merged_index, old.files.record);
  const ImageMatches matches = match_images(table, merged, merged_index, record, coverage);
  MergedTable result;
  result.names =
      image_names(table, merged, matches, record, request.opt_tidy_names, request.tidy_keep_tags);
  const ImageNames& names = result.names;
  const MergedOld merged_old =
      merge_old_entries(table, merged, matches, names, record, coverage, report);
  if (request.opt_tidy_names)
    tidy_table_names(table, names.named_by_run, merged_old.unchecked, request.tidy_keep_tags);
  say_names_from_dats(table, names, sink, report);
  FollowedPaths followed = followed_paths(matches, table, merged);
  table.entries.reserve(table.count() + merged_old.unchecked.size());
  for (RomEntry entry : merged_old.unchecked) {
    entry.scan_index = static_cast<int>(table.count());
    push_rom_entry(table, entry);
  }
  result.written = list_record(table, names, merged_old, record);
  result.written.followed = std::move(followed);
  log_matches(matches, table, merged, record, report.removed_count != 0 && report.new_count != 0,
              sink);
  result.empties = removes_every_line(old_entries, old_index, table);
  log_merge(merged_old,
            asks_before_removing_every_line(request, result.empties) ||
                asks_before_removing_beside_unnamed(request, report, unnamed),
            sink);
  return result;
}

}  // namespace

Status merge_with_old_files(const BuildRequest& request, RomTable& table, const OldFiles& old,
                            const LogSink& sink, BuildReport& report, FileSystem& fs,
                            FolderHandle& program_folder, const ScanCoverage& coverage,
                            const CancelCheck& cancel_check, const UnnamedCount& unnamed) {
  const std::string_view program_dir = request.program_dir;
  // The scan ran since the lock was taken: the path must still lead here.
  if (!request.opt_preview)
    if (Status here = check_program_dir(program_dir, program_folder, sink, fs); !here) return here;
  const LauncherFile& list = old.files.list;

  // Without opt_update_list the old list only tells the guard what it holds.
  if (Status kept = may_replace_old_list(request, program_dir, list, old.parsed, report, sink);
      !kept)
    return kept;
  const MergedTable merged = merge_table(request, table, old, sink, report, coverage, unnamed);
  return publish_list(
      request, old.files, table, sink, report, program_folder,
      [&] {
        Status may = may_remove_every_line(request, list, merged.empties, report, sink);
        return may ? may_remove_beside_unnamed(request, list, report, unnamed, sink) : may;
      },
      cancel_check, &merged.written);
}

Status publish_list(const BuildRequest& request, const LauncherFiles& files, const RomTable& table,
                    const LogSink& sink, BuildReport& report, FolderHandle& program_folder,
                    const std::function<Status()>& may_write, const CancelCheck& cancel_check,
                    const ListRecord* record) {
  std::vector<ListItem> items = build_list_items(table, listed_under(request.opt_short_initial));
  sort_list_items(table, items);
  report.list_entries = static_cast<int>(items.size());
  report.warning_count += warn_at_section_limits(table, items, sink);
  if (items.size() > static_cast<std::size_t>(MAX_LIST_LINES)) {
    const Status too_many(Fault::too_many);
    log_printf(sink, {LogKind::too_many_entries}, "%s", failure_text(too_many).c_str());
    return too_many;
  }

  // A preview meets the same questions, to say where a real run would stop.
  if (may_write)
    if (Status may = may_write(); !may) return may;
  if (Status may = may_refresh_backup(request, files.list, report, sink, program_folder); !may)
    return may;
  const std::optional<ByteBuffer>& old_favourites = files.favourites.bytes;
  const bool rebuild = request.opt_update_favourites && old_favourites;
  const FollowedPaths* followed = record != nullptr ? &record->followed : nullptr;
  // A favourites file that is none is left as it is, without a word.
  const auto rebuilt = [&]() -> std::optional<ByteBuffer> {
    Result<RebuiltFavourites> favourites =
        rebuild_favourites(old_favourites->bytes(), table, items, followed);
    if (!favourites) return std::nullopt;
    report.fav_kept = favourites->kept;
    report.fav_removed = favourites->removed;
    return std::move(favourites->bytes);
  };
  if (request.opt_preview) {
    // Only the counts: the rebuilt bytes are dropped.
    if (rebuild) (void)rebuilt();
    return {};
  }

  // A stop asked for now leaves every file as it is; one asked for while a
  // file is replaced waits until that replacement is done, so that each file
  // is either finished or untouched.
  if (cancel_check && cancel_check()) return cancelled("nothing written", sink);
  const std::string_view program_dir = request.program_dir;
  if (Status written = write_program_file(program_dir, program_folder, files.list,
                                          encode_rom_list(table, items), sink);
      !written)
    return written;
  report.list_written = true;
  // Its failure is logged and costs the next run the memory of this one only.
  // A record that the card holds already, byte for byte, is left as it is.
  if (record != nullptr && !record->as_read) {
    const ByteBuffer bytes = encode_line_record(record->lines);
    const std::optional<ByteBuffer>& old = files.record.bytes;
    if (!old || !std::ranges::equal(old->bytes(), bytes.bytes()))
      (void)write_program_file(program_dir, program_folder, files.record, bytes, sink);
  }
  if (rebuild && cancel_check && cancel_check())
    return cancelled(files.list.name + " written, " + files.favourites.name + " left as it was",
                     sink);

  if (rebuild) {
    if (const std::optional<ByteBuffer> bytes = rebuilt()) {
      report.fav_status =
          write_program_file(program_dir, program_folder, files.favourites, *bytes, sink);
      report.fav_written = report.fav_status.ok();
    }
  }
  report.warning_count += warn_at_launcher_short_names(program_folder, files, sink);
  return {};
}

}  // namespace quorbel
