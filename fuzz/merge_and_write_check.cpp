/*
 * Splits the input into flags, an old list and old favourites, sets them up as files in memory and
 * runs a whole merge over a fixed scanned table. The expected outcome is then worked out
 * separately from the same input and compared with the log, the counts in the report, the merged
 * table and finally the files. A preview leaves before the tests of written files. The first
 * difference is returned as text, or an empty string when there is none.
 */
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checks.h"
#include "formats/romlist_format.h"
#include "list_builder/favourites.h"
#include "list_builder/merge_and_write.h"
#include "launcher_files.h"
#include "merge_input.h"
#include "sample_list.h"
#include "support/collected_log.h"
#include "support/memory_file_system.h"

namespace quorbel::fuzz {

namespace {

using testing::MemoryFileSystem;

constexpr char PROGRAM_DIR[] = "/card";

std::string as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string in_card(std::string_view name) {
  return std::string(PROGRAM_DIR) + "/" + std::string(name);
}

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The display names that the old list hands over, by path; nothing when it is
// not read or not readable.
std::optional<std::map<std::string, std::string>> old_names(std::span<const std::uint8_t> list) {
  RomTable old;
  if (!read_rom_list(list.data(), list.size(), old)) return std::nullopt;
  std::map<std::string, std::string> names;
  // emplace leaves an existing key alone, so when a path occurs twice in the old list its first
  // name counts.
  for (const RomEntry& e : old.entries)
    names.emplace(e.short_path, std::string(display_name_of(e)));
  return names;
}

}  // namespace

std::string check_merge_and_write(std::span<const std::uint8_t> data) {
  MergeInput input = split_merge_input(data);
  bool has_list = !(input.flags & MERGE_NO_LIST_FILE);
  // A missing file and a file that is there but not to be used are separate flags; the second kind
  // must be left as it was or, for the list, still be backed up.
  bool has_favourites = !(input.flags & MERGE_NO_FAVOURITES_FILE);
  // The new list takes the old one's spelling; without one, the default name.
  std::string list_name =
      has_list && (input.flags & MERGE_LIST_IN_CAPITALS) ? "ROMLIST.LCH" : "romList.lch";
  std::string list_path = in_card(list_name);
  std::string fav_path = in_card("VRAX.FAV");

  MemoryFileSystem fs;
  fs.add_folder(PROGRAM_DIR);
  if (has_list) fs.add_file(list_path, as_text(input.list));
  if (has_favourites) fs.add_file(fav_path, as_text(input.favourites));

  BuildRequest request;
  request.program_dir = "/card";
  request.opt_short_initial = (input.flags & MERGE_SHORT_INITIAL) != 0;
  request.opt_update_list = (input.flags & MERGE_IGNORE_LIST) == 0;
  request.opt_update_favourites = (input.flags & MERGE_IGNORE_FAVOURITES) == 0;
  request.opt_preview = (input.flags & MERGE_PREVIEW) != 0;

  // A short section A: every merge sorts the table, and fuzzing wants speed.
  static const RomTable scanned_table = sample_table(20);
  // The merge changes its table, so it works on a copy. The static one stays as scanned and later
  // supplies the names to expect.
  RomTable table = scanned_table;
  std::size_t scanned = table.count();
  testing::CollectedLog log;
  BuildReport report;
  const auto card = fs.open_folder(PROGRAM_DIR);
  const Status result = merge_and_write(request, table, log.sink(), report, fs, **card);
  const std::vector<std::string> lines = std::move(log.lines);
  // Damaged input is no failure of the run: a broken list or favourites file must still end in
  // success.
  if (!result) return "merge_and_write gave " + std::to_string(static_cast<int>(result.fault()));

  bool list_read = has_list && request.opt_update_list;
  std::optional<std::map<std::string, std::string>> names;
  // No names can mean two things, a list that was not read or one that could not be; list_read
  // tells them apart below.
  if (list_read) names = old_names(input.list);
  // An empty list is ignored as such.
  const std::string ignored = input.list.empty() ? "existing romList.lch ignored (empty)"
                                                 : "existing romList.lch ignored (unreadable)";
  for (const std::string& line : lines) {
    if (line == ignored) {
      // This message is right only for a list that was read and found unreadable or empty.
      if (!list_read || names) return "a readable or unread list was called unreadable";
    } else if (!starts_with(line, "removed from list: ") &&
               !starts_with(line, "WARNING: section ") &&
               !starts_with(line, "QUORBEL.REC not found: ")) {  // no record beside the lists here
      return "unexpected log line: " + line;
    }
  }
  if (list_read && !names && (lines.empty() || lines[0] != ignored))
    return "an unreadable list was not reported first";
  if (table.count() != scanned) return "the merge changed the number of ROMs";
  if (names) {
    int kept = 0;
    std::map<std::string, std::string> gone = *names;
    // erase gives 1 for a path it finds and 0 otherwise, and what stays in the map was removed.
    // With A, B and C in the old list and B, C and D scanned, kept is 2 and removed is 1.
    for (const RomEntry& e : table.entries) kept += static_cast<int>(gone.erase(e.short_path));
    if (report.kept_count != kept || report.removed_count != static_cast<int>(gone.size()))
      return "kept or removed counts differ from the old list";
  } else if (report.kept_count != 0 || report.removed_count != 0) {
    return "kept or removed without an old list";
  }
  // In the same example D is new, and 1 + 2 is the three ROMs scanned.
  if (report.new_count + report.kept_count != static_cast<int>(scanned))
    return "new + kept is not the ROMs found";

  // The names merged as the old list had them, and the lines made from them.
  for (const RomEntry& e : table.entries) {
    // The merged table may be in another order, so scan_index leads back to the entry as scanned.
    // Its name holds unless the old list has one for that path.
    std::string want(display_name_of(scanned_table.entries[e.scan_index]));
    if (names && names->count(e.short_path)) want = names->at(e.short_path);
    if (display_name_of(e) != want) return std::string("wrong display name for ") + e.short_path;
  }
  // Built from the merged table, since the names kept from the old list belong in the new lines.
  std::vector<ListItem> items = sorted_items(table, listed_under(request.opt_short_initial));
  if (report.list_entries != static_cast<int>(items.size())) return "list_entries is not the lines";

  // An absent file is nullopt and an empty one an empty string, so the comparisons below can tell
  // a file that was created from one that was already there.
  std::optional<std::string> old_list;
  if (has_list) old_list = as_text(input.list);
  std::optional<std::string> old_fav;
  if (has_favourites) old_fav = as_text(input.favourites);
  if (fs.contents(list_path + ".tmp") || fs.contents(fav_path + ".tmp"))
    return "a .tmp file was left";

  // The log and the counts have been tested by now, as a preview must report what a real run
  // would. What is left is that neither file changed and no backup appeared.
  if (request.opt_preview) {
    if (fs.contents(list_path) != old_list || fs.contents(fav_path) != old_fav ||
        fs.contents(list_path + ".bak") || fs.contents(fav_path + ".bak"))
      return "a preview changed the card";
    if (report.list_written || report.fav_written) return "a preview reports a write";
    return {};
  }

  ByteBuffer list = encode_rom_list(table, items);
  // The list is written on every run that is no preview, even when the old one was not to be used.
  if (!report.list_written || fs.contents(list_path) != as_text(list.bytes()))
    return "the new list is not the encoded lines";
  RomTable written;
  if (!read_rom_list(list.data(), list.size(), written)) return "the new list is unreadable";
  // An empty old list holds nothing to keep, so no copy of it is made.
  const std::optional<std::string> backup =
      old_list && !old_list->empty() ? old_list : std::nullopt;
  if (fs.contents(list_path + ".bak") != backup) return "the old list is not the backup";

  std::optional<RebuiltFavourites> fav;
  // fav stays empty when there is no file, when the update is turned off or when the rebuild
  // refuses the file.
  if (has_favourites && request.opt_update_favourites)
    if (Result<RebuiltFavourites> rebuilt = rebuild_favourites(input.favourites, table, items))
      fav = std::move(*rebuilt);
  // A rebuild can also succeed without bytes, when there is nothing to write; that case belongs to
  // the else branch.
  if (fav && fav->bytes) {
    if (!report.fav_written || fs.contents(fav_path) != as_text(fav->bytes->bytes()))
      return "the favourites are not the rebuilt ones";
    if (fs.contents(fav_path + ".bak") != old_fav) return "the old favourites are not the backup";
    if (report.fav_kept != fav->kept || report.fav_removed != fav->removed)
      return "favourites counts differ";
  } else {
    // With no rebuild the file must be as before: the same bytes, or still absent, and no backup
    // beside it.
    if (report.fav_written || fs.contents(fav_path) != old_fav || fs.contents(fav_path + ".bak"))
      return "favourites written though there was nothing to rebuild";
  }
  return {};
}

}  // namespace quorbel::fuzz
