#include "generate/merge_and_write.h"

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
// counts new and kept entries; then counts and logs the old entries that no
// new entry matched. The old entries are distinct paths, so an old entry is
// still listed exactly when some new entry found it, and one index serves
// both directions.
void merge_old_entries(RomTable& table, const RomTable& old_entries, const LogSink& sink,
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
  for (std::size_t i = 0; i < old_entries.count(); ++i) {
    if (still_listed[i]) continue;
    ++report.removed_count;
    const char* path = old_entries.entries[i].short_path;
    log_printf(sink, {LogKind::removed, path}, "removed from list: %s", path);
  }
}

// A run that keeps none of the old list's lines would lose every name typed
// into it.
bool removes_every_line(const RomTable& old_entries, const BuildReport& report) {
  return old_entries.count() != 0 && report.kept_count == 0;
}

int old_line_count(const ProgramFile& list) {
  return static_cast<int>(get_u16(list.bytes.data() + ROMLIST_LINE_COUNT_AT));
}

// Whether a run that would empty the old list of every line it has may go on.
bool may_remove_every_line(const BuildRequest& request, const ProgramFile& list,
                           const RomTable& old_entries, const BuildReport& report,
                           const LogSink& sink) {
  if (!removes_every_line(old_entries, report) || !request.confirm_removing_every_line)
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
                                const RomTable& old_entries, const BuildReport& report,
                                const LogSink& sink) {
  if (!removes_every_line(old_entries, report) || !request.confirm_removing_every_line) return;
  const std::string named = utf8_to_cp1252(list.name);
  char reason[LOG_BUFFER_SIZE];
  format_bounded(reason, sizeof reason, "the run would remove every line of %s (%d in all)",
                 named.c_str(), old_line_count(list));
  log_printf(sink, {LogKind::would_stop, named, reason}, "a real run would stop here: %s", reason);
}

}  // namespace

int merge_and_write(const BuildRequest& request, RomTable& table, const LogSink& sink,
                    BuildReport& report, FileSystem& fs) {
  const LauncherFiles files = read_launcher_files(request_text(request.program_dir), fs);
  const ProgramFile& list = files.list;

  RomTable old_entries;
  if (list.bytes && request.opt_update_list &&
      read_rom_list(list.bytes.data(), list.bytes.size(), old_entries) != ROMLIST_OK)
    log_printf(sink, {LogKind::unreadable_list, LIST_FILE_NAME, "unreadable"},
               "existing romList.lch ignored (unreadable)");
  merge_old_entries(table, old_entries, sink, report);
  if (request.opt_tidy_names) tidy_new_names(table, old_entries, request.tidy_keep_tags);

  const int result = publish_list(request, files, table, sink, report, fs, [&] {
    return may_remove_every_line(request, list, old_entries, report, sink);
  });
  if (result == BUILD_OK && request.opt_preview)
    say_where_a_real_run_stops(request, list, old_entries, report, sink);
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
