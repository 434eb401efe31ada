#include "generate/merge_and_write.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/bounded_format.h"
#include "common/little_endian.h"
#include "common/text_encoding.h"
#include "formats/romlist_format.h"
#include "generate/favourites.h"
#include "generate/list_order.h"
#include "generate/tidy_names.h"

namespace quorbel {

namespace {

// Takes the display names of the entries that the old list holds over and
// counts new and kept entries; then the old entries that no new entry
// matched: gone where the scan looked (counted and logged), kept as they are
// where it did not (returned, for the table once its new names are made).
// The old entries are distinct paths, so an old entry is still listed exactly
// when some new entry found it, and one index serves both directions.
std::vector<RomEntry> merge_old_entries(RomTable& table, const RomTable& old_entries,
                                        const ScanCoverage& coverage, const LogSink& sink,
                                        BuildReport& report) {
  const PathIndex old_index(old_entries);
  std::vector<bool> still_listed(old_entries.count(), false);
  for (RomEntry& entry : table.entries) {
    const int old = old_index.find(short_path_of(entry));
    if (old < 0) {
      ++report.new_count;
      continue;
    }
    const RomEntry& kept = old_entries.entries[static_cast<std::size_t>(old)];
    std::memcpy(entry.display_name, kept.display_name, DISPLAY_NAME_SIZE);
    still_listed[static_cast<std::size_t>(old)] = true;
    ++report.kept_count;
  }
  std::vector<RomEntry> unchecked;
  int outside = 0;
  int unread = 0;
  for (std::size_t i = 0; i < old_entries.count(); ++i) {
    if (still_listed[i]) continue;
    const RomEntry& old = old_entries.entries[i];
    if (!coverage.looked_at(old.short_path)) {
      ++(coverage.inside_scanned_folder(old.short_path) ? unread : outside);
      unchecked.push_back(old);
      continue;
    }
    ++report.removed_count;
    log_printf(sink, {LogKind::removed, old.short_path}, "removed from list: %s", old.short_path);
  }
  report.unchecked_count = outside + unread;
  if (outside != 0)
    log_printf(sink, {LogKind::not_looked_at},
               "kept as they are (not looked at): %d %s outside the folder scanned", outside,
               outside == 1 ? "line" : "lines");
  if (unread != 0)
    log_printf(sink, {LogKind::not_looked_at},
               "kept as they are (not looked at): %d %s of ROMs that could not be read", unread,
               unread == 1 ? "line" : "lines");
  return unchecked;
}

// Whether the new table keeps a ROM of the old list, by its path.
bool keeps_an_old_rom(const RomTable& table, const RomTable& old_entries) {
  const PathIndex old_index(old_entries);
  return std::any_of(table.entries.begin(), table.entries.end(),
                     [&](const RomEntry& entry) { return old_index.find(short_path_of(entry)) >= 0; });
}

// A run that keeps none of the old list's ROMs would lose every name typed
// into it (and the favourites that point at them). Also without
// opt_update_list: the names go then, but not every ROM.
bool removes_every_line(const RomTable& old_entries, const RomTable& table) {
  return old_entries.count() != 0 && !keeps_an_old_rom(table, old_entries);
}

int old_line_count(const ProgramFile& list) {
  return static_cast<int>(get_u16(list.bytes.data() + ROMLIST_LINE_COUNT_AT));
}

// Whether a run that would empty the old list of every line it has may go on.
bool may_remove_every_line(const BuildRequest& request, const ProgramFile& list,
                           const RomTable& old_entries, const RomTable& table,
                           const LogSink& sink) {
  if (!removes_every_line(old_entries, table) || !request.confirm_removing_every_line)
    return true;
  const int old_lines = old_line_count(list);
  if (request.confirm_removing_every_line(old_lines)) return true;
  const std::string named = utf8_to_cp1252(list.name);
  log_printf(sink, {LogKind::nothing_written, named},
             "nothing written: the run would remove every line of %s (%d in all)", named.c_str(),
             old_lines);
  return false;
}

// A preview asks nobody, but says where the same run for real would stop.
void say_where_a_real_run_stops(const BuildRequest& request, const ProgramFile& list,
                                const RomTable& old_entries, const RomTable& table,
                                const LogSink& sink) {
  if (!removes_every_line(old_entries, table) || !request.confirm_removing_every_line) return;
  const std::string named = utf8_to_cp1252(list.name);
  char reason[LOG_BUFFER_SIZE];
  format_bounded(reason, sizeof reason, "the run would remove every line of %s (%d in all)",
                 named.c_str(), old_line_count(list));
  log_printf(sink, {LogKind::would_stop, named, reason}, "a real run would stop here: %s", reason);
}

}  // namespace

int merge_and_write(const BuildRequest& request, RomTable& table, const LogSink& sink,
                    BuildReport& report, FileSystem& fs, const ScanCoverage& coverage) {
  const LauncherFiles files = read_launcher_files(request_text(request.program_dir), fs);
  const ProgramFile& list = files.list;

  // Without opt_update_list the old list only tells the guard what it holds.
  RomTable old_entries;
  if (list.bytes && read_rom_list(list.bytes.data(), list.bytes.size(), old_entries) != ROMLIST_OK &&
      request.opt_update_list)
    log_printf(sink, {LogKind::unreadable_list, LIST_FILE_NAME, "unreadable"},
               "existing romList.lch ignored (unreadable)");
  // Without opt_update_list no name is taken over and no line kept unchecked.
  const RomTable none;
  const RomTable& merged = request.opt_update_list ? old_entries : none;
  const std::vector<RomEntry> unchecked = merge_old_entries(table, merged, coverage, sink, report);
  if (request.opt_tidy_names) tidy_new_names(table, merged, request.tidy_keep_tags);
  for (RomEntry entry : unchecked) {
    entry.scan_index = static_cast<int>(table.count());
    push_rom_entry(table, entry);
  }

  const int result = publish_list(request, files, table, sink, report, fs, [&] {
    return may_remove_every_line(request, list, old_entries, table, sink);
  });
  if (result == BUILD_OK && request.opt_preview)
    say_where_a_real_run_stops(request, list, old_entries, table, sink);
  return result;
}

int publish_list(const BuildRequest& request, const LauncherFiles& files, const RomTable& table,
                 const LogSink& sink, BuildReport& report, FileSystem& fs,
                 const std::function<bool()>& may_write) {
  std::vector<ListItem> items = build_list_items(table, request.opt_short_initial);
  sort_list_items(table, items);
  report.list_entries = static_cast<int>(items.size());
  report.warning_count += warn_at_section_limits(table, items, sink);
  if (items.size() > static_cast<std::size_t>(MAX_LIST_LINES)) {
    log_printf(sink, {LogKind::too_many_entries}, "too many entries");
    return BUILD_TOO_MANY_ENTRIES;
  }

  const ByteBuffer& old_favourites = files.favourites.bytes;
  const bool rebuild = request.opt_update_favourites && old_favourites;
  if (request.opt_preview) {
    // Only the counts: the rebuilt bytes are dropped.
    if (rebuild)
      rebuild_favourites(old_favourites.data(), old_favourites.size(), table, items,
                         &report.fav_kept, &report.fav_removed);
    return BUILD_OK;
  }

  if (may_write && !may_write()) return BUILD_OLD_LIST_KEPT;
  const std::string_view program_dir = request_text(request.program_dir);
  if (!write_program_file(program_dir, files.list.name, encode_rom_list(table, items), sink, fs))
    return BUILD_WRITE_FAILED;
  report.list_written = 1;

  if (rebuild) {
    const ByteBuffer rebuilt = rebuild_favourites(old_favourites.data(), old_favourites.size(),
                                                  table, items, &report.fav_kept,
                                                  &report.fav_removed);
    if (rebuilt && write_program_file(program_dir, files.favourites.name, rebuilt, sink, fs))
      report.fav_written = 1;
  }
  report.warning_count += warn_at_launcher_short_names(program_dir, files, sink, fs);
  return BUILD_OK;
}

}  // namespace quorbel
