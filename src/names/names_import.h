// A spreadsheet of display names brought back into the list: rows matched to
// the list's ROMs by 8.3 path, names checked, then the list laid out again and
// written as a build run writes it, favourites re-pointed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "common/status.h"
#include "formats/line_record_format.h"
#include "formats/rom_table.h"
#include "list_builder/build_request.h"
#include "names/line_files.h"
#include "platform/file_system.h"

namespace quorbel {

// The largest names file taken: 65535 rows of the longest names fit many
// times over, and a wrong file is refused before it is read.
inline constexpr std::int64_t MAX_NAMES_FILE_BYTES = 64 * 1024 * 1024;

// Why a names file of `size` bytes is refused, or empty when it is not.
std::string names_file_size_problem(std::int64_t size);

struct NameChange {
  std::string path;      // UTF-8, as the list holds it
  std::string old_name;  // UTF-8
  std::string new_name;  // UTF-8
};

// A row of the CSV worth telling: its line and what about it (UTF-8).
struct CsvRowNote {
  int line = 0;
  std::string text;
};

// A change that looks like a spreadsheet program's doing, not the user's.
struct SpreadsheetChange {
  int line = 0;
  NameChange change;
  std::string looks_like;  // what the new name looks like: "a number", "a date", ...
};

// A changing row whose size or file is no longer that of the card's file at
// its path: written for another image, one that a reused 8.3 name or a
// changed file put there since. Refused unless accepted.
struct StaleRow {
  int line = 0;
  std::string path;       // UTF-8, as the list holds it
  std::string row_size;   // the row's size_kib; empty when it gives none
  std::string row_file;   // the row's file; empty when it gives none
  int card_size_kib = 0;  // of the card's file, as a run lists it
  std::string card_file;  // UTF-8, as the file system spells it
};

// Where the layout of the list written comes from: lines under the 8.3
// initial too, or not.
enum class LayoutSource { option, list, run_default };

struct NamesImportReport {
  // The list was read and the rows matched against it: the figures below
  // are its.
  bool list_read = false;
  int changed = 0;
  int unchanged = 0;
  std::vector<NameChange> changes;  // in list order
  std::vector<CsvRowNote> unknown;  // rows whose path the list lacks; text: the path (excerpt)
  std::vector<CsvRowNote> errors;   // rows in error, or the whole text; text: why
  std::vector<SpreadsheetChange> spreadsheet_changes;  // in row order; refused unless accepted
  std::vector<StaleRow> stale_rows;                    // in row order; refused unless accepted
  bool short_initial = true;                           // the layout written
  LayoutSource layout = LayoutSource::run_default;
  // The list did not show its layout, and the one chosen gives other lines
  // than the other would.
  bool layout_guessed = false;
  // Of the list laid out again: list_entries, warning_count, list_written,
  // fav_written, fav_kept, fav_removed; for a preview also real_run_stop,
  // refused when the import for real would refuse the spreadsheet changes.
  BuildReport list;
};

// Matches the CSV's rows against entries and, when no row is in error and
// no change looks like a spreadsheet's or is stale (or such changes are
// accepted), sets their names; fills every count, change and row note of
// report. entries are left alone otherwise. The columns may be separated by
// commas, semicolons or tabs, or by what a first line "sep=X" names. files,
// when given, are the entries' files in table order: a changing row's
// size_kib and file, where it gives them, are checked against its file's
// when it is found.
void apply_names_csv(std::string_view csv, RomTable& entries, NamesImportReport& report,
                     bool accept_doubtful_changes = false, std::span<const LineFile> files = {});

struct NamesImportOptions {
  // Each ROM under its 8.3 initial too, as a build run; none: as the list
  // has it (as a run does by default when the list does not show it).
  std::optional<bool> short_initial;
  bool preview = false;
  // Takes the changes that look like a spreadsheet's and the stale rows.
  bool accept_doubtful_changes = false;
  // Writes even where the ".bak" it would refresh holds names that cannot
  // be read.
  bool force = false;
};

// The whole import into the list of program_dir. Nothing is written
// when a row is in error (bad_input: report.errors say where), when a change
// looks like a spreadsheet's or a row is stale and such changes are not
// accepted (refused: report.spreadsheet_changes, report.stale_rows; a
// preview lays them out as given and keeps the refusal in
// report.list.real_run_stop, unless the list's read put an earlier stop
// there), with preview, or when no name changes. Other
// failures: those of read_launcher_list (no list to import into; none for a
// preview that met where the import for real stops) and of
// publish_launcher_list (logged, as a build run logs them).
Status import_names(std::string_view program_dir, std::string_view csv,
                    const NamesImportOptions& options, const LogSink& sink,
                    NamesImportReport& report, FileSystem& fs);

// A name typed for a line of the list (in the window): its 8.3 path and the
// name, both UTF-8, and where it came from: typed, or a tidy name or a DAT's
// title that the user took as proposed.
struct TypedName {
  std::string path;
  std::string name;
  NameSource source;
};

// The typed names into the list of program_dir, as import_names takes a
// CSV's rows, each one a row of its own (line: its place in names, from 1);
// no name is taken for a spreadsheet's doing. The record keeps each name's
// source.
Status import_typed_names(std::string_view program_dir, std::span<const TypedName> names,
                          const NamesImportOptions& options, const LogSink& sink,
                          NamesImportReport& report, FileSystem& fs);

}  // namespace quorbel
