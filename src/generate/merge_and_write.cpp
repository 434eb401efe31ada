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
#include "platform/whole_file.h"
#include "scan/dir_listing.h"

namespace quorbel {

namespace {

constexpr std::size_t WRITE_PATH_BUFFER = 1200;

// A launcher file found in the program folder, or its default name.
struct OldFile {
  std::string name;  // UTF-8, as the file system spells it: the file is rewritten under it
  ByteBuffer bytes;  // null when the file is absent or could not be read
};

OldFile find_old_file(const DirListing& listing, const char* default_name, FileSystem& fs) {
  OldFile file{default_name, {}};
  const int found = find_dir_entry(listing, default_name, 0);
  if (found >= 0) {
    const DirEntry& entry = listing.entries[static_cast<std::size_t>(found)];
    // The listing's long_name is Windows-1252; the write path is UTF-8.
    file.name = wide_to_utf8(entry.wide_name());
    file.bytes = read_whole_file(entry.full_path, fs);
  }
  return file;
}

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

void warn_at_limits(const RomTable& table, const std::vector<ListItem>& items, const LogSink& sink,
                    BuildReport& report) {
  std::uint32_t line_counts[SECTION_COUNT];
  std::uint32_t name_bytes[SECTION_COUNT];
  count_section_totals(table, items, line_counts, name_bytes);
  for (int s = 0; s < SECTION_COUNT; ++s) {
    if (line_counts[s] > static_cast<std::uint32_t>(SECTION_ROM_LIMIT)) {
      ++report.warning_count;
      log_printf(sink, {LogKind::warning}, "WARNING: section %c has %u ROMs (VRAX limit %d)",
                 SECTION_LETTERS[s], static_cast<unsigned>(line_counts[s]), SECTION_ROM_LIMIT);
    }
    if (name_bytes[s] > static_cast<std::uint32_t>(SECTION_NAME_BYTES_LIMIT)) {
      ++report.warning_count;
      log_printf(sink, {LogKind::warning}, "WARNING: section %c names use %u bytes (VRAX limit %d)",
                 SECTION_LETTERS[s], static_cast<unsigned>(name_bytes[s]),
                 SECTION_NAME_BYTES_LIMIT);
    }
  }
}

// Whether a run that would empty the old list of every line it has may go on.
bool may_remove_every_line(const BuildRequest& request, const OldFile& list,
                           const RomTable& old_entries, const BuildReport& report,
                           const LogSink& sink) {
  if (old_entries.count() == 0 || report.kept_count != 0 || !request.confirm_removing_every_line)
    return true;
  const int old_lines = static_cast<int>(get_u16(list.bytes.data() + ROMLIST_LINE_COUNT_AT));
  if (request.confirm_removing_every_line(old_lines)) return true;
  const std::string named = utf8_to_cp1252(list.name);
  log_printf(sink, {LogKind::nothing_written, named},
             "nothing written: the run would remove every line of %s (%d in all)", named.c_str(),
             old_lines);
  return false;
}

// Replaces the named file of the program folder. A path that does not fit its
// buffer is refused rather than cut, since a cut path names another file; the
// log line then shows the path as far as it fits.
bool write_program_file(const BuildRequest& request, const std::string& name,
                        const ByteBuffer& bytes, const LogSink& sink, FileSystem& fs) {
  const std::string_view folder = request_text(request.program_dir);
  char buffer[WRITE_PATH_BUFFER];
  const std::size_t length = format_bounded(buffer, sizeof buffer, "%.*s/%s",
                                            static_cast<int>(folder.size()), folder.data(),
                                            name.c_str());
  std::string path(buffer, length);
  to_native_separators(path);
  const bool fits = length == folder.size() + 1 + name.size();
  OsError error = 0;
  if (fits && write_file_safely(path.c_str(), bytes.data(), bytes.size(), fs, &error) == 1)
    return true;
  const std::string reason =
      fits ? utf8_to_cp1252(os_error_text(error)) : "path too long";
  const std::string named = utf8_to_cp1252(path);
  log_printf(sink, {LogKind::cannot_write, named, reason}, "cannot write %s", named.c_str());
  return false;
}

}  // namespace

int merge_and_write(const BuildRequest& request, RomTable& table, const LogSink& sink,
                    BuildReport& report, FileSystem& fs) {
  OldFile list{LIST_FILE_NAME, {}};
  OldFile favourites{FAV_FILE_NAME, {}};
  DirListing listing;
  if (list_folder(utf8_to_wide(request_text(request.program_dir)), listing, fs) == 0) {
    list = find_old_file(listing, LIST_FILE_NAME, fs);
    favourites = find_old_file(listing, FAV_FILE_NAME, fs);
    free_listing(listing);
  }

  RomTable old_entries;
  if (list.bytes && request.opt_update_list &&
      read_rom_list(list.bytes.data(), list.bytes.size(), old_entries) != ROMLIST_OK)
    log_printf(sink, {LogKind::unreadable_list, LIST_FILE_NAME, "unreadable"},
               "existing romList.lch ignored (unreadable)");
  merge_old_entries(table, old_entries, sink, report);

  std::vector<ListItem> items = build_list_items(table, request.opt_short_initial);
  sort_list_items(table, items);
  report.list_entries = static_cast<int>(items.size());
  warn_at_limits(table, items, sink, report);
  if (items.size() > static_cast<std::size_t>(MAX_LIST_LINES)) {
    log_printf(sink, {LogKind::too_many_entries}, "too many entries");
    return BUILD_TOO_MANY_ENTRIES;
  }

  const bool rebuild = request.opt_update_favourites && favourites.bytes;
  if (request.opt_preview) {
    // Only the counts: the rebuilt bytes are dropped.
    if (rebuild)
      rebuild_favourites(favourites.bytes.data(), favourites.bytes.size(), table, items,
                         &report.fav_kept, &report.fav_removed);
    return BUILD_OK;
  }

  if (!may_remove_every_line(request, list, old_entries, report, sink)) return BUILD_OLD_LIST_KEPT;
  if (!write_program_file(request, list.name, encode_rom_list(table, items), sink, fs))
    return BUILD_WRITE_FAILED;
  report.list_written = 1;

  if (rebuild) {
    const ByteBuffer rebuilt = rebuild_favourites(favourites.bytes.data(), favourites.bytes.size(),
                                                  table, items, &report.fav_kept,
                                                  &report.fav_removed);
    if (rebuilt && write_program_file(request, favourites.name, rebuilt, sink, fs))
      report.fav_written = 1;
  }
  return BUILD_OK;
}

}  // namespace quorbel
