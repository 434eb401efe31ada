// A spreadsheet of display names brought back into the list: rows matched to
// the list's ROMs by 8.3 path, names checked, then the list laid out again and
// written as a build run writes it, favourites re-pointed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "formats/rom_table.h"
#include "generate/build_request.h"
#include "platform/file_system.h"

namespace quorbel {

// The longest display name that a scan gives; a longer one is refused.
inline constexpr std::size_t MAX_IMPORTED_NAME_BYTES = 95;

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

struct NamesImportReport {
  int changed = 0;
  int unchanged = 0;
  std::vector<NameChange> changes;     // in list order
  std::vector<CsvRowNote> unknown;     // rows whose path the list lacks; text: the path
  std::vector<CsvRowNote> errors;      // rows in error, or the whole text; text: why
  // Of the list laid out again: list_entries, warning_count, list_written,
  // fav_written, fav_kept, fav_removed.
  BuildReport list;
  std::string problem;  // UTF-8; why there is no list to import into
};

// Matches the CSV's rows against entries and, when no row is in error, sets
// their names; fills every count, change and row note of report. entries are
// left alone when any row is in error.
void apply_names_csv(std::string_view csv, RomTable& entries, NamesImportReport& report);

struct NamesImportOptions {
  bool short_initial = true;  // each ROM under its 8.3 initial too, as a build run
  bool preview = false;
};

// Results of import_names, besides BUILD_OK, BUILD_TOO_MANY_ENTRIES,
// BUILD_WRITE_FAILED and BUILD_CARD_BUSY (logged, as a build run logs them).
inline constexpr int NAMES_NO_LIST = -10;    // report.problem says why
inline constexpr int NAMES_BAD_INPUT = -11;  // report.errors say where

// The whole import into the list of program_dir (UTF-8). Nothing is written
// when a row is in error, with preview, or when no name changes.
int import_names(std::string_view program_dir, std::string_view csv,
                 const NamesImportOptions& options, const LogSink& sink,
                 NamesImportReport& report, FileSystem& fs);

}  // namespace quorbel
