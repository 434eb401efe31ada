/*
 * Feeds fuzzed CSV text to import_names on a card held in memory, then checks the card and the
 * report. The CSV must first survive being written and read again. The same rows are also applied
 * to the list's table without a card, which gives the names and counts that the real import has to
 * match. The result is the first broken rule, or an empty string when all of them hold.
 */
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "formats/romlist_format.h"
#include "list_builder/list_order.h"
#include "launcher_files.h"
#include "names/csv.h"
#include "names/names_import.h"
#include "sample_list.h"
#include "support/memory_file_system.h"

namespace quorbel::fuzz {

namespace {

using testing::MemoryFileSystem;

std::string as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Whatever a CSV reads as, writing its records and reading them again gives
// the same fields.
std::string check_csv_round_trip(std::string_view text) {
  const CsvText read = read_csv(text);
  // With its mark, as the export writes: a first field may begin like one.
  std::string again(UTF8_BYTE_ORDER_MARK);
  for (const CsvRecord& record : read.records) {
    const std::vector<std::string_view> fields(record.fields.begin(), record.fields.end());
    again += csv_record(fields);
  }
  const CsvText reread = read_csv(again);
  if (!reread.error.text.empty()) return "written records do not read: " + reread.error.text;
  if (reread.records.size() != read.records.size()) return "written records read as another number";
  for (std::size_t r = 0; r < read.records.size(); ++r) {
    if (reread.records[r].fields != read.records[r].fields) return "written records read otherwise";
    if (r > 0 && read.records[r].line <= read.records[r - 1].line)
      return "record lines do not grow";
  }
  if (!read.error.text.empty() &&
      read.error.line < (read.records.empty() ? 1 : read.records.back().line))
    return "the error stands before the last record";
  return {};
}

// Keyed by path, so two tables compare equal whatever the order of their entries; emplace keeps
// the first name of a path that comes twice.
std::map<std::string, std::string> names_by_path(const RomTable& table) {
  std::map<std::string, std::string> names;
  for (const RomEntry& e : table.entries)
    names.emplace(e.short_path, std::string(display_name_of(e)));
  return names;
}

}  // namespace

std::string check_names_import(std::span<const std::uint8_t> data) {
  // Bit 1 is the old list's layout, 4 a preview, 16 the consent to doubtful changes; 2 and 8 are
  // read together below. An empty input runs as flags 0 with an empty CSV.
  const std::uint8_t flags = data.empty() ? 0 : data[0];
  const std::string csv = data.empty() ? std::string() : as_text(data.subspan(1));
  if (std::string broken = check_csv_round_trip(csv); !broken.empty()) return broken;

  // The card: a list as a run writes it, and favourites pointing into it.
  static const RomTable listed = sample_table(20);
  const int list_short_initial = (flags & 1) ? 1 : 0;
  const Bytes list = encode_list(listed, list_short_initial);
  const OldFavourite pointed[] = {
      {"ROMS\\GAME1.ROM", 7}, {"roms\\elite.rom", 5}, {"ROMS\\A\\A020.ROM", 1}};
  const Bytes favourites = old_favourites(20, "ROMS\\KNIGHT.ROM", pointed);
  MemoryFileSystem fs;
  fs.add_folder("/card");
  fs.add_file("/card/romList.lch", as_text(list));
  fs.add_file("/card/VRAX.FAV", as_text(favourites));

  NamesImportOptions options;
  // Without bit 8 the layout is left unasked and the import has to choose it. Flags 10 ask for the
  // short initial, 8 ask for it to be off, and 2 alone asks for nothing.
  if (flags & 8) options.short_initial = (flags & 2) != 0;
  options.preview = (flags & 4) != 0;
  options.accept_doubtful_changes = (flags & 16) != 0;
  NamesImportReport report;
  const Fault result = import_names("/card", csv, options, LogSink{}, report, fs).fault();

  // The names that the rows give, found without the card.
  RomTable expected;
  // Read from the encoded bytes, not copied from listed, so the rows are applied to the same list
  // that the import reads.
  if (!read_rom_list(list.data(), list.size(), expected)) return "the sample list is unreadable";
  NamesImportReport pure;
  apply_names_csv(csv, expected, pure, options.accept_doubtful_changes);
  if (pure.changed != report.changed || pure.errors.size() != report.errors.size() ||
      pure.spreadsheet_changes.size() != report.spreadsheet_changes.size())
    return "the import and the rows disagree";

  const bool writes =
      result == Fault::none && report.errors.empty() && report.changed > 0 && !options.preview;
  if (result != Fault::none && result != Fault::bad_input && result != Fault::refused)
    return "import_names gave " + std::to_string(static_cast<int>(result));
  if ((result == Fault::bad_input) != !report.errors.empty())
    return "errors without a refusal, or the other way";
  // A preview is made all the same and says that the import for real would
  // refuse them.
  const bool refuses = report.errors.empty() &&
                       (!report.spreadsheet_changes.empty() || !report.stale_rows.empty()) &&
                       !options.accept_doubtful_changes;
  const bool refused = options.preview ? report.list.real_run_stop.fault() == Fault::refused
                                       : result == Fault::refused;
  // Compared only without row errors: with them the result has to be bad_input, which leaves no
  // room for refused.
  if (report.errors.empty() && refused != refuses)
    return "doubtful changes without a refusal, or the other way";
  if (options.preview && result == Fault::refused) return "a preview was refused";
  // The list is laid out as it was unless asked otherwise.
  if (writes && !options.short_initial && report.short_initial != (list_short_initial == 1) &&
      report.layout == LayoutSource::list)
    return "the list's own layout was not kept";
  if (fs.contents("/card/romList.lch.tmp") || fs.contents("/card/VRAX.FAV.tmp"))
    return "a .tmp file was left";
  // A preview, a refusal, wrong rows or rows that change nothing must leave both files byte for
  // byte as they were, with no backup made.
  if (!writes) {
    if (fs.contents("/card/romList.lch") != as_text(list) ||
        fs.contents("/card/VRAX.FAV") != as_text(favourites) ||
        fs.contents("/card/romList.lch.bak") || fs.contents("/card/VRAX.FAV.bak"))
      return "an import that writes nothing changed the card";
    return {};
  }

  const std::string written = *fs.contents("/card/romList.lch");
  RomTable back;
  if (!read_rom_list(reinterpret_cast<const std::uint8_t*>(written.data()), written.size(), back))
    return "the imported list is unreadable";
  if (names_by_path(back) != names_by_path(expected))
    return "the list does not hold the imported names";
  // Built under the layout that the import reports, as it may differ from the old list's. Lines
  // are counted, not entries, because one ROM can stand on two lines.
  std::vector<ListItem> items = build_list_items(expected, listed_under(report.short_initial));
  if (report.list.list_entries != static_cast<int>(items.size()))
    return "the list has other lines than its names make";
  if (fs.contents("/card/romList.lch.bak") != as_text(list))
    return "the old list is not the backup";
  // Each of the three favourites has to be counted once, as kept or removed: 2 and 1 pass, 2 and 0
  // fail.
  if (!report.list.fav_written || report.list.fav_kept + report.list.fav_removed != 3)
    return "the favourites were not re-pointed";
  return {};
}

}  // namespace quorbel::fuzz
