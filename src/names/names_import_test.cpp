/*
 * Checks the import of display names at two levels: apply_names_csv on a table in memory, then
 * import_names and import_typed_names on a card kept in a MemoryFileSystem. The first level is
 * driven by arrays of cases, each holding a CSV text and the report and names expected of it, run
 * through parameterized tests. The second level puts a list and favourites on the card, runs the
 * import, and compares the bytes of the files afterwards with a list built by the same layout
 * functions. The fixture's file system, log and report are shared by the steps of one test, so a
 * second run sees the card as the first one left it.
 */
#include "names/names_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/excerpt.h"
#include "formats/line_record_format.h"
#include "formats/romlist_format.h"
#include "list_builder/list_order.h"
#include "names/names_export.h"
#include "support/memory_file_system.h"
#include "support/run_test_files.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::CollectedLog;
using testing::MemoryFileSystem;
using testing::table_of;

// At 100 bytes it breaks the limit of 95 that a new name must keep. The import compares a row's
// name with the present one before it looks at the name's problem, so this name is counted as
// unchanged when it comes back as it was, and is no error.
const std::string NAME_100(100, 'n');  // longer than a scan gives: only a list keeps it

// The order matters: base_files gives its files by the same positions, 0 for Galaga, 1 for
// Arkanoid, 2 for Knight and 3 for the long name, and the import pairs entry and file by position
// alone.
RomTable base_entries() {
  return table_of({{"ROMS\\GALAGA.ROM", "GALAGA.ROM", 16},
                   {"ROMS\\ARKANOID.ROM", "Arkanoid", 32},
                   {"ROMS\\SUB\\KNIGHT.ROM", "KNIGHT.ROM", 48},
                   {"LONG.ROM", NAME_100, 8}});
}

constexpr char HEADER[] = "path,size_kib,name\r\n";

// One CSV text and what the import must say of it. The counts tell what the rows ask for, not what
// was done: a row that is good by itself is counted in changed even when an error in another row
// keeps every name as it was. A case that leaves out spreadsheet expects no such change.
struct ImportCase {
  const char* what;
  std::string csv;
  int changed = 0;
  int unchanged = 0;
  // Compared whole, unlike the error messages, so a very long path has to be given here in its
  // shortened form.
  std::vector<std::pair<int, std::string>> unknown;  // line, path
  // line, a part of the message; with errors, no name changes
  std::vector<std::pair<int, std::string>> errors;
  // An entry that is not named here must keep its old name, so a case also catches a change that
  // lands on the wrong ROM. The map counts only when the changes are applied.
  std::map<std::string, std::string> names;  // path -> Windows-1252 name afterwards
  // line, what the new name looks like; with these, no name changes
  std::vector<std::pair<int, std::string>> spreadsheet = {};
};

// The two sides of the limit: 95 bytes are taken, 96 are an error. The limit counts bytes of
// Windows-1252, not of UTF-8, so 94 letters and an accented one fit although they are 96 bytes in
// the CSV.
const std::string X95(95, 'x');
const std::string X96(96, 'x');
// A field far longer than any list holds, and the part of it a message quotes.
const std::string HUGE_FIELD(1 << 20, 'x');
// The cut is counted in bytes, and each x is one byte, so exactly EXCERPT_BYTES of them stay
// before the ellipsis. A bad character at the far end of the huge field is still found, though the
// quoted part does not reach it.
const std::string QUOTED_PART = std::string(EXCERPT_BYTES, 'x') + "\u2026";

const ImportCase IMPORT_CASES[] = {
    {"bom_and_crlf",
     "\xEF\xBB\xBF" + std::string(HEADER) + "ROMS\\GALAGA.ROM,16,Galaga (arcade)\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga (arcade)"}}},
    {"no_bom_lf_no_final_break",
     "path,size_kib,name\nROMS\\GALAGA.ROM,16,Galaga\nROMS\\ARKANOID.ROM,32,Arkanoid",
     1,
     1,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga"}, {"ROMS\\ARKANOID.ROM", "Arkanoid"}}},
    {"quoted_comma_quotes_line_break",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\"Galaga, \"\"the\"\" "
                           "one\"\r\n\"ROMS\\ARKANOID.ROM\",32,\"Ark\r\nnoid\"\r\n",
     2,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga, \"the\" one"}, {"ROMS\\ARKANOID.ROM", "Ark\r\nnoid"}}},
    {"accents_and_euro",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\xC3\x89lan \xE2\x82\xAC \xC5\x93uvre\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "\xC9lan \x80 \x9Cuvre"}}},
    {"character_outside_windows_1252",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\xD0\x96uk\r\n",
     0,
     0,
     {},
     {{2, "Windows-1252 lacks: U+0416 (\xD0\x96)"}},
     {}},
    {"character_beyond_the_basic_plane",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,Fun \xF0\x9F\x98\x80\r\n",
     0,
     0,
     {},
     {{2, "U+1F600"}},
     {}},
    {"file_saved_as_windows_1252",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\xC9lan\r\n",
     0,
     0,
     {},
     {{2, "not UTF-8 (byte 0xC9)"}},
     {}},
    {"95_bytes_fit",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16," + X95 + "\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", X95}}},
    {"96_bytes_too_long",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16," + X96 + "\r\n",
     0,
     0,
     {},
     {{2, "name of 96 bytes in Windows-1252, longer than 95"}},
     {}},
    {"accent_counts_one_byte",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16," + std::string(94, 'x') + "\xC3\xA9\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", std::string(94, 'x') + "\xE9"}}},
    {"a_long_name_the_list_holds_is_kept",
     std::string(HEADER) + "LONG.ROM,8," + NAME_100 + "\r\n",
     0,
     1,
     {},
     {},
     {{"LONG.ROM", NAME_100}}},
    {"empty_name",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\r\n",
     0,
     0,
     {},
     {{2, "empty name"}},
     {}},
    {"repeated_path_same_name",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,G\r\nroms\\galaga.rom,16,G\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "G"}}},
    {"repeated_path_two_names",
     std::string(HEADER) +
         "ROMS\\GALAGA.ROM,16,G\r\nROMS\\ARKANOID.ROM,32,A\r\nroms\\Galaga.rom,16,H\r\n",
     2,
     0,
     {},
     {{4, "roms\\Galaga.rom has another name on line 2"}},
     {}},
    {"case_of_the_path_ignored",
     std::string(HEADER) + "roms\\sub\\Knight.rom,48,Knight Lore\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\SUB\\KNIGHT.ROM", "Knight Lore"}}},
    {"unknown_paths_named",
     std::string(HEADER) +
         "ROMS\\GONE.ROM,1,Gone\r\nROMS\\GALAGA.ROM,16,Galaga\r\nROMS/ARKANOID.ROM,32,Slash\r\n",
     1,
     0,
     {{2, "ROMS\\GONE.ROM"}, {4, "ROMS/ARKANOID.ROM"}},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga"}}},
    {"huge_fields_quoted_in_part",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16," + HUGE_FIELD + "\r\nROMS\\ARKANOID.ROM,32," +
         HUGE_FIELD + "\xD0\x96\r\n" + HUGE_FIELD + ",1,Gone\r\n",
     0,
     0,
     {{4, QUOTED_PART}},
     {{2, "longer than 95: " + QUOTED_PART},
      {3, "\"" + QUOTED_PART + "\" has a character that Windows-1252 lacks"}},
     {}},
    {"unclosed_quote",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,Galaga\r\nROMS\\ARKANOID.ROM,32,\"Ark\r\n",
     1,
     0,
     {},
     {{3, "a quoted field is not closed"}},
     {}},
    {"missing_header", "ROMS\\GALAGA.ROM,16,Galaga\r\n", 0, 0, {}, {{1, "missing header"}}, {}},
    {"empty_file", "", 0, 0, {}, {{1, "missing header"}}, {}},
    {"columns_in_any_order_extra_ignored",
     "Name,notes,PATH\r\nGalaga,\"two\r\nlines, of "
     "notes\",ROMS\\GALAGA.ROM\r\nArkanoid,,ROMS\\ARKANOID.ROM\r\n",
     1,
     1,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga"}}},
    {"semicolons_between_columns",
     "\xEF\xBB\xBFpath;size_kib;name\r\nROMS\\GALAGA.ROM;16;\"Galaga; deluxe, "
     "2\"\r\nROMS\\ARKANOID.ROM;32;Arkanoid, 2\r\n",
     2,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga; deluxe, 2"}, {"ROMS\\ARKANOID.ROM", "Arkanoid, 2"}}},
    {"blank_lines_passed_over",
     std::string(HEADER) + "\r\nROMS\\GALAGA.ROM,16,Galaga\r\n,,\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga"}}},
    {"short_row_and_row_without_path",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16\r\n,,Nameless\r\n",
     0,
     0,
     {},
     {{2, "no name column"}, {3, "a name without a path"}},
     {}},
    {"lines_counted_through_quoted_breaks",
     std::string(HEADER) + "ROMS\\ARKANOID.ROM,32,\"A\r\nB\r\nC\"\r\nROMS\\GALAGA.ROM,16,\r\n",
     1,
     0,
     {},
     {{5, "empty name"}},
     {}},
    {"every_error_reported",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\r\nROMS\\ARKANOID.ROM,32," + X96 + "\r\n",
     0,
     0,
     {},
     {{2, "empty name"}, {3, "96 bytes"}},
     {}},
    {"blank_name",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\"   \"\r\nROMS\\ARKANOID.ROM,32,\xC2\xA0\t\r\n",
     0,
     0,
     {},
     {{2, "blank name (spaces only) for ROMS\\GALAGA.ROM"}, {3, "blank name"}},
     {}},
    {"quoted_fields_as_exported",
     std::string(HEADER) + "\"ROMS\\GALAGA.ROM\",16,\"A;B\tC\"\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "A;B\tC"}}},
    {"guarded_formula_comes_back_unguarded",
     std::string(HEADER) + "\"ROMS\\GALAGA.ROM\",16,\"'=HYPERLINK(\"\"http://"
                           "x\"\",\"\"y\"\")\"\r\n\"'-LONG.ROM\",8,x\r\n",
     1,
     0,
     {{3, "-LONG.ROM"}},
     {},
     {{"ROMS\\GALAGA.ROM", "=HYPERLINK(\"http://x\",\"y\")"}}},
    {"excel_sep_line",
     "sep=;\r\npath;size_kib;name\r\nROMS\\GALAGA.ROM;16;Galaga, "
     "deluxe\r\nROMS\\ARKANOID.ROM;32;\r\n",
     1,
     0,
     {},
     {{4, "empty name"}},
     {}},
    {"excel_sep_line_after_bom",
     "\xEF\xBB\xBFsep=,\npath,size_kib,name\nROMS\\GALAGA.ROM,16,Galaga\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga"}}},
    {"sep_line_without_the_columns",
     "sep=;\r\npath,size_kib,name\r\n",
     0,
     0,
     {},
     {{2, "missing header"}},
     {}},
    {"tab_separated",
     "path\tsize_kib\tname\r\nROMS\\GALAGA.ROM\t16\tGalaga, the \"one\"\r\n",
     1,
     0,
     {},
     {},
     {{"ROMS\\GALAGA.ROM", "Galaga, the \"one\""}}},
    {"utf16_little_endian",
     std::string("\xFF\xFEp\0a\0t\0h\0", 10),
     0,
     0,
     {},
     {{1, "the file is UTF-16 (little-endian), not UTF-8: save it as CSV UTF-8"}},
     {}},
    {"utf16_big_endian",
     std::string("\xFE\xFF\0p\0a", 6),
     0,
     0,
     {},
     {{1, "UTF-16 (big-endian)"}},
     {}},
    {"utf16_without_a_mark",
     std::string("p\0a\0t\0h\0", 8),
     0,
     0,
     {},
     {{1, "UTF-16 (little-endian)"}},
     {}},
    {"utf32", std::string("\xFF\xFE\0\0p\0\0\0", 8), 0, 0, {}, {{1, "UTF-32 (little-endian)"}}, {}},
};

// The names of the list are what the export wrote; the spreadsheet gave back
// other forms of them.
RomTable spreadsheet_entries() {
  // What a change looks like depends on the old name as well as the new one. "1/2" that comes back
  // as 01/02/26 is taken for a date made by the spreadsheet, while the same text given for
  // "Galaga" is an ordinary rename, since no spreadsheet makes a date of that word.
  return table_of({{"ROMS\\A.ROM", "007", 16},
                   {"ROMS\\B.ROM", "1/2", 16},
                   {"ROMS\\C.ROM", "=HYPERLINK(\"http://x\",\"y\")", 16},
                   {"ROMS\\D.ROM", "Tab\there", 16},
                   {"ROMS\\E.ROM", "Galaga", 16}});
}

// One doubtful row holds back its neighbours too: in the first case five rows change a name, four
// of them doubtfully, and without acceptance the plain rename to Xevious is not applied either. In
// errors_come_first the report holds both the doubtful change and the error, and there the error
// would stop the import even if the change were accepted.
const ImportCase SPREADSHEET_CASES[] = {
    {"number_date_formula_tab",
     std::string(HEADER) + "ROMS\\A.ROM,16,7\r\nROMS\\B.ROM,16,01/02/26\r\nROMS\\C.ROM,16,y\r\n"
                           "ROMS\\D.ROM,16,Tabhere\r\nROMS\\E.ROM,16,Xevious\r\n",
     5,
     0,
     {},
     {},
     {},
     {{2, "a number"},
      {3, "a date"},
      {4, "a formula's result"},
      {5, "its tabs or line breaks dropped"}}},
    {"renames_only",
     std::string(HEADER) + "ROMS\\A.ROM,16,007 GoldenEye\r\nROMS\\E.ROM,16,01/02/26\r\n",
     2,
     0,
     {},
     {},
     {{"ROMS\\A.ROM", "007 GoldenEye"}, {"ROMS\\E.ROM", "01/02/26"}}},
    {"guarded_forms_unchanged",
     std::string(HEADER) +
         "ROMS\\A.ROM,16,007\r\nROMS\\C.ROM,16,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"\r\n",
     0,
     2,
     {},
     {},
     {}},
    {"errors_come_first",
     std::string(HEADER) + "ROMS\\A.ROM,16,7\r\nROMS\\E.ROM,16,\r\n",
     1,
     0,
     {},
     {{3, "empty name"}},
     {},
     {{2, "a number"}}},
};

// A case shows as its name, not as its bytes.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.what; }

// Runs one case on a copy of the table and checks the report, then each name. No files are passed,
// so the check of a row against the card's file ends at once and the size_kib written in these
// cases plays no part.
void expect_report(const ImportCase& c, const RomTable& before, bool accept_doubtful_changes) {
  RomTable entries = before;
  NamesImportReport report;
  apply_names_csv(c.csv, entries, report, accept_doubtful_changes);

  std::vector<std::pair<int, std::string>> unknown;
  for (const CsvRowNote& n : report.unknown) unknown.emplace_back(n.line, n.text);
  EXPECT_EQ(unknown, c.unknown);
  // The loop below indexes both vectors together, so a different count has to stop here. An ASSERT
  // in a helper leaves only the helper: the test that called it goes on.
  ASSERT_EQ(report.errors.size(), c.errors.size());
  for (std::size_t i = 0; i < c.errors.size(); ++i) {
    EXPECT_EQ(report.errors[i].line, c.errors[i].first);
    // A part of the message is enough, so a case holds just the words that tell its error from
    // others.
    EXPECT_NE(report.errors[i].text.find(c.errors[i].second), std::string::npos)
        << report.errors[i].text;
  }
  EXPECT_EQ(report.changed, c.changed);
  EXPECT_EQ(report.unchanged, c.unchanged);
  std::vector<std::pair<int, std::string>> spreadsheet;
  for (const SpreadsheetChange& s : report.spreadsheet_changes)
    spreadsheet.emplace_back(s.line, s.looks_like);
  EXPECT_EQ(spreadsheet, c.spreadsheet);

  // The same rule as the import's, worked out from the case alone: errors stop the changes
  // whatever is accepted, doubtful changes stop them only while they are not accepted.
  const bool applied = c.errors.empty() && (c.spreadsheet.empty() || accept_doubtful_changes);
  for (std::size_t j = 0; j < entries.count(); ++j) {
    const std::string path = entries.entries[j].short_path;
    std::string want(display_name_of(before.entries[j]));
    if (applied && c.names.count(path)) want = c.names.at(path);
    EXPECT_EQ(display_name_of(entries.entries[j]), want) << path;
  }
}

class ApplyNamesCsv : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ApplyNamesCsv, ReportOrError) { expect_report(GetParam(), base_entries(), false); }

// The text in what becomes the end of the test's name, so within one array it must be unique and
// made of letters, digits and underscores; GoogleTest accepts no other names.
INSTANTIATE_TEST_SUITE_P(Inputs, ApplyNamesCsv, ::testing::ValuesIn(IMPORT_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

class SpreadsheetChanges : public ::testing::TestWithParam<ImportCase> {};

// The first pass expects the doubtful changes to be listed and the names left alone. The second,
// on a fresh table, accepts them. A case with errors has no second pass, because acceptance does
// not lift an error.
TEST_P(SpreadsheetChanges, AreListedAndTakenOnlyWhenAccepted) {
  expect_report(GetParam(), spreadsheet_entries(), false);
  const ImportCase& accepted = GetParam();
  if (accepted.errors.empty()) {
    // Accepted, every change is taken as the rows give it.
    RomTable entries = spreadsheet_entries();
    NamesImportReport report;
    apply_names_csv(accepted.csv, entries, report, true);
    // Acceptance lifts the refusal but does not hide the changes: they are listed as before.
    EXPECT_EQ(report.spreadsheet_changes.size(), accepted.spreadsheet.size());
    // The cases with doubtful changes leave their names map empty, as it describes the run without
    // acceptance. Here it is enough to count the names that differ: number_date_formula_tab must
    // give 5, the plain rename included.
    int differing = 0;
    const RomTable before = spreadsheet_entries();
    for (std::size_t j = 0; j < entries.count(); ++j)
      differing += display_name_of(entries.entries[j]) != display_name_of(before.entries[j]);
    EXPECT_EQ(differing, accepted.changed);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SpreadsheetChanges, ::testing::ValuesIn(SPREADSHEET_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

// The card's files of base_entries: Galaga as exported, Arkanoid's 8.3 name
// now another file's, Knight gone.
std::vector<LineFile> base_files() {
  // One file per entry of base_entries. Position 2 is left at its default and counts as not found,
  // so no row for Knight can be stale.
  std::vector<LineFile> files(4);
  files[0] = {true, "Galaga (1981).rom", "Galaga (1981).rom", 16 * 1024};
  // 40000 bytes are a little over 39 KiB and are listed as 40, while the list still says 32 for
  // this path. A row that gives 40 therefore agrees in size, and only its file name can show that
  // it was written for another image.
  files[1] = {true, "Arkanoid II.rom", "Arkanoid II.rom", 40000};
  // The name begins with an equals sign, so a names file may hold it with an apostrophe in front;
  // the import has to take that off before it compares.
  files[3] = {true, "=Long.rom", "=Long.rom", 8 * 1024};
  return files;
}

// The rows expected to be stale, which are the same with and without acceptance. Only what happens
// to the names differs, and applied tells that for the run without it.
struct StaleCase {
  const char* what;
  std::string csv;
  std::vector<std::pair<int, std::string>> stale;  // line, path
  bool applied;                                    // the changes taken without accepting them
};

// Adds the file column to the columns of HEADER. A case that uses HEADER instead can be stale by
// its size alone.
constexpr char EXPORT_HEADER[] = "path,size_kib,name,file\r\n";

// A row is checked only where it gives a value and only when it changes a name. In
// size_without_the_file_column, 32 against the card's 40 makes Arkanoid stale, and Galaga's good
// row waits with it. In unchanged_rows_not_checked both size and file disagree with the card, yet
// the name is the present one, so the row never reaches the check. The size " 16 " passes because
// its spaces are trimmed before the comparison.
const StaleCase STALE_CASES[] = {
    {"size_and_file_as_the_card",
     std::string(EXPORT_HEADER) + "ROMS\\GALAGA.ROM,16,Galaga,Galaga (1981).rom\r\n",
     {},
     true},
    {"other_file",
     std::string(EXPORT_HEADER) + "ROMS\\ARKANOID.ROM,40,Arkanoid (1986),Arkanoid.rom\r\n",
     {{2, "ROMS\\ARKANOID.ROM"}},
     false},
    {"other_size",
     std::string(EXPORT_HEADER) + "ROMS\\GALAGA.ROM,8,Galaga,Galaga (1981).rom\r\n",
     {{2, "ROMS\\GALAGA.ROM"}},
     false},
    {"size_without_the_file_column",
     std::string(HEADER) + "ROMS\\ARKANOID.ROM,32,Arkanoid 2\r\n"
                           "ROMS\\GALAGA.ROM,16,Galaga\r\n",
     {{2, "ROMS\\ARKANOID.ROM"}},
     false},
    {"file_in_other_capitals",
     std::string(EXPORT_HEADER) + "ROMS\\GALAGA.ROM,16,G,GALAGA (1981).ROM\r\n",
     {},
     true},
    {"file_guarded_as_exported",
     std::string(EXPORT_HEADER) + "LONG.ROM,8,Long,\"'=Long.rom\"\r\n"
                                  "ROMS\\GALAGA.ROM, 16 ,G,\"Galaga (1981).rom\"\r\n",
     {},
     true},
    {"empty_cells_not_checked",
     std::string(EXPORT_HEADER) + "ROMS\\ARKANOID.ROM,,Arkanoid (1986),\r\n",
     {},
     true},
    {"no_such_columns_not_checked",
     "path,name\r\nROMS\\ARKANOID.ROM,Arkanoid (1986)\r\n",
     {},
     true},
    {"unchanged_rows_not_checked",
     std::string(EXPORT_HEADER) + "ROMS\\ARKANOID.ROM,32,Arkanoid,Arkanoid.rom\r\n",
     {},
     true},
    {"a_gone_file_not_checked",
     std::string(EXPORT_HEADER) + "ROMS\\SUB\\KNIGHT.ROM,1,Knight Lore,Knight.rom\r\n",
     {},
     true},
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.what; }

class StaleRows : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleRows, AreListedAndTakenOnlyWhenAccepted) {
  const StaleCase& c = GetParam();
  const std::vector<LineFile> files = base_files();
  // Each round starts from a fresh table and report, so names taken in one cannot hide a mistake
  // in the other.
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "not accepted");
    RomTable entries = base_entries();
    NamesImportReport report;
    apply_names_csv(c.csv, entries, report, accept, files);
    // The text after the macro is evaluated only when the assertion fails, and then there is a
    // first error to show.
    ASSERT_TRUE(report.errors.empty()) << report.errors[0].text;
    std::vector<std::pair<int, std::string>> stale;
    for (const StaleRow& r : report.stale_rows) stale.emplace_back(r.line, r.path);
    EXPECT_EQ(stale, c.stale);
    int differing = 0;
    const RomTable before = base_entries();
    for (std::size_t j = 0; j < entries.count(); ++j)
      differing += display_name_of(entries.entries[j]) != display_name_of(before.entries[j]);
    // The condition reads as (c.applied || accept). When the changes are taken, the names that
    // differ must be as many as the report counts, which is 0 for an unchanged row; otherwise none
    // may differ.
    EXPECT_EQ(differing, c.applied || accept ? report.changed : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, StaleRows, ::testing::ValuesIn(STALE_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

// Both sides are kept in full so that a user can compare them: the row's values as text, the
// card's size as the number the list would show, 40 for 40000 bytes.
TEST(StaleRows, SayWhatTheRowAndTheCardHold) {
  RomTable entries = base_entries();
  NamesImportReport report;
  apply_names_csv(
      std::string(EXPORT_HEADER) + "ROMS\\ARKANOID.ROM,32,Arkanoid (1986),Arkanoid.rom\r\n",
      entries, report, false, base_files());
  ASSERT_EQ(report.stale_rows.size(), 1u);
  const StaleRow& row = report.stale_rows[0];
  EXPECT_EQ(row.row_size, "32");
  EXPECT_EQ(row.row_file, "Arkanoid.rom");
  EXPECT_EQ(row.card_size_kib, 40);
  EXPECT_EQ(row.card_file, "Arkanoid II.rom");
}

// The limit itself is still accepted: 64 * 1024 * 1024 is 67108864, and the first size refused is
// one byte more. Shifting the limit right by 20 bits gives the 64 of the message.
TEST(NamesFileSize, RefusedPastTheLimit) {
  EXPECT_EQ(names_file_size_problem(MAX_NAMES_FILE_BYTES), "");
  EXPECT_EQ(names_file_size_problem(MAX_NAMES_FILE_BYTES + 1),
            "67108865 bytes, more than the 67108864 (64 MiB) that a names file may have");
}

// The import on a card in memory whose list a build run wrote.
class ImportOnCard : public ::testing::Test {
 protected:
  ImportOnCard() { fs.add_folder("/card"); }

  // The list of table, laid out as a build run lays it out.
  static std::string list_of(const RomTable& table, bool short_initial,
                             std::vector<ListItem>* items_out = nullptr) {
    // Goes through the same steps as a build run, items made, sorted and encoded, so the tests can
    // compare the written file byte for byte. It depends on nothing in the fixture, and tests with
    // a card of their own use it too.
    std::vector<ListItem> items = build_list_items(table, listed_under(short_initial));
    sort_list_items(table, items);
    const ByteBuffer bytes = encode_rom_list(table, items);
    if (items_out) *items_out = items;
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  void put(std::string_view name, const std::string& bytes) {
    fs.add_file(std::string("/card/") + std::string(name), bytes);
  }
  std::optional<std::string> file(std::string_view name) const {
    return fs.contents(std::string("/card/") + std::string(name));
  }
  // The import clears the report when it starts, so one test may call this several times and read
  // only the latest result.
  Fault run(const std::string& csv, NamesImportOptions options = {}) {
    return import_names("/card", csv, options, log.sink(), report, fs).fault();
  }
  // Counts the ways a file on the card can come to be changed by the code under test. Files placed
  // with put do not count, so 0 after a run means that the import did not even begin to write.
  int writes() const {
    return fs.calls(MemoryFileSystem::Op::write_open) + fs.calls(MemoryFileSystem::Op::copy) +
           fs.calls(MemoryFileSystem::Op::rename);
  }

  MemoryFileSystem fs;
  CollectedLog log;
  NamesImportReport report;
};

// The three games have names in B and 8.3 names in G, so a list of this table shows whether it was
// laid out with the 8.3 initial. With it the list has 8 lines: one each for Alpha and Charlie,
// whose two initials agree, and two for each of the three games.
RomTable games_table() {
  return table_of({{"ROMS\\ALPHA.ROM", "Alpha", 16},
                   {"ROMS\\GAME1.ROM", "Bravo", 32},
                   {"ROMS\\GAME2.ROM", "Beta", 48},
                   {"ROMS\\GAME3.ROM", "Box", 8},
                   {"ROMS\\SUB\\CHARLIE.ROM", "Charlie", 64}});
}

TEST_F(ImportOnCard, ExportedNamesImportedUneditedWriteNothingAtAll) {
  const RomTable table = games_table();
  const std::string list = list_of(table, 1);
  const std::string favourites =
      testing::favourites_file({2, 1, "ROMS\\GAME2.ROM"}, {{"ROMS\\GAME3.ROM", 8, 2, 2, "Box"}});
  put("romList.lch", list);
  put("VRAX.FAV", favourites);
  put("romList.lch.bak", "an older list");

  // The CSV is made from the list as read back from its bytes, so the way through list, export and
  // import is closed: five names go out and the same five must come back unchanged.
  RomTable entries;
  ASSERT_TRUE(
      read_rom_list(reinterpret_cast<const std::uint8_t*>(list.data()), list.size(), entries));
  ASSERT_EQ(run(names_csv(entries)), Fault::none);
  EXPECT_EQ(report.changed, 0);
  EXPECT_EQ(report.unchanged, 5);
  EXPECT_FALSE(report.list.list_written);
  EXPECT_EQ(writes(), 0);
  EXPECT_EQ(file("romList.lch"), list);
  EXPECT_EQ(file("VRAX.FAV"), favourites);
  // The backup must stay too. Refreshing it with an equal list would lose the older one for
  // nothing.
  EXPECT_EQ(file("romList.lch.bak"), "an older list");
  EXPECT_FALSE(file("VRAX.FAV.bak"));
}

// One run per card: while another holds it nothing is read or written; a
// preview, which writes nothing, goes on.
TEST_F(ImportOnCard, ACardThatAnotherRunHoldsIsLeftAlone) {
  const std::string list = list_of(games_table(), 1);
  put("romList.lch", list);
  auto other = fs.lock_folder("/card", "quorbel-card", 0);
  ASSERT_TRUE(other);
  const std::string csv = std::string(HEADER) + "ROMS\\GAME2.ROM,48,Delta\r\n";
  EXPECT_EQ(run(csv), Fault::busy);
  ASSERT_EQ(log.subjects.size(), 1u);
  EXPECT_EQ(log.subjects[0].kind, LogKind::card_busy);
  EXPECT_EQ(writes(), 0);
  EXPECT_EQ(file("romList.lch"), list);
  NamesImportOptions preview;
  preview.preview = true;
  EXPECT_EQ(run(csv, preview), Fault::none);
  // Gives the lock back. The same import then goes through, which shows that nothing but the lock
  // had stopped it.
  other->reset();
  EXPECT_EQ(run(csv), Fault::none);
  EXPECT_TRUE(report.list.list_written);
}

TEST_F(ImportOnCard, RenameMovesARomToAnotherSectionAndFavouritesFollow) {
  // B holds GAME1, GAME2, GAME3; G the same three by their 8.3 initial.
  const RomTable table = games_table();
  const std::string list = list_of(table, 1);
  using testing::Favourite;
  // After path and size come the section, 2 for B, 4 for D and 7 for G, and the place in it from
  // 0. When GAME2 leaves B, its line there goes from 2, 1 to 4, 0 and GAME3 moves up from 2, 2 to
  // 2, 1. The 0x05 of GAME2 has to survive the move, and the selected line in the head of the file
  // follows GAME3 in the same way.
  const std::vector<Favourite> old_favourites = {{"ROMS\\GAME1.ROM", 32, 2, 0, "Bravo"},
                                                 {"ROMS\\GAME2.ROM", 48, 2, 1, "Beta", 0x05},
                                                 {"ROMS\\GAME3.ROM", 8, 2, 2, "Box"},
                                                 {"ROMS\\GAME2.ROM", 48, 7, 1, "Beta"}};
  put("romList.lch", list);
  put("VRAX.FAV", testing::favourites_file({2, 2, "ROMS\\GAME3.ROM", 3}, old_favourites));

  // The path is given in small letters on purpose: it has to match, and the report must still show
  // the list's own spelling.
  ASSERT_EQ(run(std::string(HEADER) + "roms\\game2.rom,48,Delta\r\n"), Fault::none);
  EXPECT_EQ(report.changed, 1);
  ASSERT_EQ(report.changes.size(), 1u);
  EXPECT_EQ(report.changes[0].path, "ROMS\\GAME2.ROM");
  EXPECT_EQ(report.changes[0].old_name, "Beta");
  EXPECT_EQ(report.changes[0].new_name, "Delta");

  // Exactly the list that a build run makes of the renamed table.
  RomTable renamed = table;
  std::string("Delta").copy(renamed.entries[2].display_name, DISPLAY_NAME_SIZE);
  // std::string::copy writes no closing zero. "Beta" ended at byte 4, where "Delta" now has its
  // last letter, so byte 5 must be set or the name could run on.
  renamed.entries[2].display_name[5] = 0;
  EXPECT_EQ(file("romList.lch"), list_of(renamed, 1));
  EXPECT_EQ(file("romList.lch.bak"), list);
  EXPECT_TRUE(report.list.list_written);
  // Still 8 lines: GAME2 had one under B and one under G, and now has one under D and one under G.
  EXPECT_EQ(report.list.list_entries, 8);

  // GAME2 leaves B for D; GAME3 moves up in B; the G lines stay.
  const std::vector<Favourite> new_favourites = {{"ROMS\\GAME1.ROM", 32, 2, 0, "Bravo"},
                                                 {"ROMS\\GAME2.ROM", 48, 4, 0, "Delta", 0x05},
                                                 {"ROMS\\GAME3.ROM", 8, 2, 1, "Box"},
                                                 {"ROMS\\GAME2.ROM", 48, 7, 1, "Delta"}};
  EXPECT_EQ(file("VRAX.FAV"),
            testing::favourites_file({2, 1, "ROMS\\GAME3.ROM", 3}, new_favourites));
  EXPECT_TRUE(report.list.fav_written);
  EXPECT_EQ(report.list.fav_kept, 4);
  EXPECT_FALSE(file("romList.lch.tmp"));
}

TEST_F(ImportOnCard, TheListIsLaidOutAgainAsItWasUnlessTheOptionSaysOtherwise) {
  // Every name begins as its 8.3 name does: the list cannot show its layout.
  const RomTable plain =
      table_of({{"ROMS\\ALPHA.ROM", "Alpha", 16}, {"ROMS\\GAME1.ROM", "Game one", 32}});
  struct Case {
    const char* what;
    RomTable table;
    bool list_short_initial;
    std::optional<bool> option;
    bool written_short_initial;
    LayoutSource source;
    bool guessed;
  };
  // The first four cases use a table whose list shows its layout, and an option given by the user
  // wins over it. In the last, each ROM has one line under either layout, so the default, with the
  // 8.3 initial, is used. It counts as guessed because the new name makes a difference: GAME1 as
  // Delta has a line under D and another under G, 3 lines for 2 ROMs.
  const Case cases[] = {
      {"without", games_table(), false, std::nullopt, false, LayoutSource::list, false},
      {"with", games_table(), true, std::nullopt, true, LayoutSource::list, false},
      {"asked with", games_table(), false, true, true, LayoutSource::option, false},
      {"asked without", games_table(), true, false, false, LayoutSource::option, false},
      {"cannot tell", plain, true, std::nullopt, true, LayoutSource::run_default, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own card, as the import before has rewritten the list and left a backup.
    MemoryFileSystem card;
    card.add_folder("/card");
    card.add_file("/card/romList.lch", list_of(c.table, c.list_short_initial));
    NamesImportOptions options;
    options.short_initial = c.option;
    ASSERT_TRUE(import_names("/card", std::string(HEADER) + "ROMS\\GAME1.ROM,32,Delta\r\n", options,
                             log.sink(), report, card)
                    .ok());
    RomTable renamed = c.table;
    // Clears the whole field first, so no byte of a longer old name stays behind "Delta" and
    // breaks the comparison of bytes. Position 1 is GAME1 in both tables.
    std::memset(renamed.entries[1].display_name, 0, DISPLAY_NAME_SIZE);
    std::string("Delta").copy(renamed.entries[1].display_name, DISPLAY_NAME_SIZE);
    EXPECT_EQ(card.contents("/card/romList.lch"), list_of(renamed, c.written_short_initial));
    EXPECT_EQ(report.short_initial, c.written_short_initial);
    EXPECT_EQ(report.layout, c.source);
    EXPECT_EQ(report.layout_guessed, c.guessed);
  }
}

TEST_F(ImportOnCard, ChangesThatLookLikeASpreadsheetsAreRefusedUnlessAccepted) {
  const std::string list = list_of(spreadsheet_entries(), 1);
  put("romList.lch", list);
  const std::string csv = std::string(HEADER) + "ROMS\\A.ROM,16,7\r\nROMS\\E.ROM,16,Xevious\r\n";
  // Only "7" for "007" is doubtful, but the good rename beside it is held back as well. Accepted,
  // both count as changed.
  EXPECT_EQ(run(csv), Fault::refused);
  ASSERT_EQ(report.spreadsheet_changes.size(), 1u);
  EXPECT_EQ(report.spreadsheet_changes[0].change.path, "ROMS\\A.ROM");
  EXPECT_EQ(report.spreadsheet_changes[0].change.old_name, "007");
  EXPECT_EQ(report.spreadsheet_changes[0].change.new_name, "7");
  EXPECT_EQ(writes(), 0);
  EXPECT_EQ(file("romList.lch"), list);

  NamesImportOptions accept;
  accept.accept_doubtful_changes = true;
  EXPECT_EQ(run(csv, accept), Fault::none);
  EXPECT_EQ(report.changed, 2);
  EXPECT_TRUE(report.list.list_written);
}

// Names typed in the window go the import's way, row by row: a name that
// looks like a spreadsheet's number is the user's own, a path the list lacks
// is told, and the list and favourites are written as an import writes them.
TEST_F(ImportOnCard, TypedNamesAreTakenAsRowsAndWrittenAsAnImportWrites) {
  const RomTable table = games_table();
  const std::string list = list_of(table, 1);
  put("romList.lch", list);
  put("VRAX.FAV", testing::favourites_file({}, {{"ROMS\\GAME2.ROM", 48, 2, 1, "Beta"}}));
  const std::vector<TypedName> typed = {{"ROMS\\GAME2.ROM", "1942", {}},
                                        {"ROMS\\GONE.ROM", "Gone", {}},
                                        {"ROMS\\ALPHA.ROM", "Alpha", {}}};
  ASSERT_EQ(import_typed_names("/card", typed, {}, log.sink(), report, fs).fault(), Fault::none);
  EXPECT_EQ(report.changed, 1);
  EXPECT_EQ(report.unchanged, 1);
  EXPECT_TRUE(report.spreadsheet_changes.empty());
  ASSERT_EQ(report.unknown.size(), 1u);
  EXPECT_EQ(report.unknown[0].line, 2);
  RomTable renamed = table;
  set_display_name(renamed.entries[2], "1942");
  EXPECT_EQ(file("romList.lch"), list_of(renamed, 1));
  EXPECT_EQ(file("romList.lch.bak"), list);
  // A name that begins with a digit goes to section 0, so the favourite moves from place 1 of
  // section 2 to place 0 of section 0.
  EXPECT_EQ(file("VRAX.FAV"),
            testing::favourites_file({}, {{"ROMS\\GAME2.ROM", 48, 0, 0, "1942"}}));

  // A name the launcher cannot hold stops them all, as a row in error does.
  const std::string written = *file("romList.lch");
  // The first name is good by itself and still must not be written, since the second one is in
  // error.
  const std::vector<TypedName> bad = {{"ROMS\\GAME1.ROM", "Fine", {}},
                                      {"ROMS\\GAME3.ROM", " ", {}}};
  EXPECT_EQ(import_typed_names("/card", bad, {}, log.sink(), report, fs).fault(), Fault::bad_input);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0].line, 2);
  EXPECT_EQ(report.errors[0].text, "blank name (spaces only) for ROMS\\GAME3.ROM");
  EXPECT_EQ(file("romList.lch"), written);
}

// A names file exported before a file took another's 8.3 name: refused
// with exit code 8's fault, shown by a preview, taken when accepted.
TEST_F(ImportOnCard, ARowWrittenForAnotherFileIsRefusedUnlessAccepted) {
  const std::string list = list_of(games_table(), 1);
  put("romList.lch", list);
  fs.add_folder("/card/ROMS");
  put("ROMS/GAME2.ROM", std::string(96 * 1024, 'x'));
  // The row's file name agrees with the card's and only the size does not: 48 in the row, 96 KiB
  // on the card. That alone makes it stale.
  const std::string csv = std::string(EXPORT_HEADER) + "ROMS\\GAME2.ROM,48,Delta,GAME2.ROM\r\n";
  EXPECT_EQ(run(csv), Fault::refused);
  ASSERT_EQ(report.stale_rows.size(), 1u);
  EXPECT_EQ(report.stale_rows[0].card_size_kib, 96);
  EXPECT_EQ(writes(), 0);
  EXPECT_EQ(file("romList.lch"), list);

  // A preview succeeds where the real import is refused, so that the user can see the result. The
  // refusal is kept in real_run_stop, and the change is counted as if it were taken.
  NamesImportOptions preview;
  preview.preview = true;
  EXPECT_EQ(run(csv, preview), Fault::none);
  EXPECT_EQ(report.changed, 1);
  EXPECT_EQ(report.list.real_run_stop.fault(), Fault::refused);
  EXPECT_EQ(writes(), 0);

  NamesImportOptions accept;
  accept.accept_doubtful_changes = true;
  EXPECT_EQ(run(csv, accept), Fault::none);
  EXPECT_EQ(report.list.list_written, 1);
}

// The names an import changes are typed from then on: names tidy keeps them.
TEST_F(ImportOnCard, TheNamesItChangesAreTypedInTheRecord) {
  const RomTable table =
      table_of({{"ROMS\\ALPHA.ROM", "ALPHA.ROM", 16}, {"ROMS\\GAME1.ROM", "GAME1.ROM", 32}});
  put("romList.lch", list_of(table, 1));
  fs.add_folder("/card/ROMS");
  put("ROMS/ALPHA.ROM", std::string(16 * 1024, 'a'));
  put("ROMS/GAME1.ROM", std::string(32 * 1024, 'g'));
  ASSERT_EQ(run(std::string(HEADER) + "ROMS\\GAME1.ROM,32,Galaga\r\n"), Fault::none);
  // If the record was not written, the empty text makes an assertion below fail, where reading the
  // missing file's contents directly would be undefined.
  const std::string written = file("QUORBEL.REC").value_or("");
  const Result<std::vector<LineRecord>> record =
      read_line_record({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()});
  ASSERT_TRUE(record.ok()) << record.status().detail();
  ASSERT_EQ(record->size(), 2u);
  for (const LineRecord& line : *record) {
    SCOPED_TRACE(line.path);
    const bool imported = line.path == "ROMS\\GAME1.ROM";
    // Only the entry whose name changed gets a new origin. ALPHA keeps the one worked out from its
    // name, which is equal to its file's name.
    EXPECT_EQ(line.origin, imported ? NameOrigin::typed : NameOrigin::file_name);
    EXPECT_EQ(line.name, imported ? "Galaga" : "ALPHA.ROM");
    EXPECT_EQ(line.size, imported ? 32u * 1024 : 16u * 1024);
  }
}

TEST_F(ImportOnCard, PreviewCountsEverythingAndWritesNothing) {
  const std::string list = list_of(games_table(), 1);
  const std::string favourites =
      testing::favourites_file({}, {{"ROMS\\GAME2.ROM", 48, 2, 1, "Beta"}});
  put("romList.lch", list);
  put("VRAX.FAV", favourites);
  NamesImportOptions options;
  options.preview = true;
  ASSERT_EQ(
      run(std::string(HEADER) + "ROMS\\GAME2.ROM,48,Delta\r\nROMS\\GONE.ROM,1,x\r\n", options),
      Fault::none);
  EXPECT_EQ(report.changed, 1);
  ASSERT_EQ(report.unknown.size(), 1u);
  // The favourites are worked out in full for a preview, so the figure is the one a real import
  // would give, although neither file is written. The unknown path is told and stops nothing.
  EXPECT_EQ(report.list.fav_kept, 1);
  EXPECT_FALSE(report.list.list_written || report.list.fav_written);
  EXPECT_EQ(writes(), 0);
  EXPECT_EQ(file("romList.lch"), list);
  EXPECT_EQ(file("VRAX.FAV"), favourites);
}

TEST_F(ImportOnCard, NothingIsWrittenWhenTheInputOrTheListIsBad) {
  // The first two cases fail on the list and are told apart by the path in the status; the others
  // fail on the CSV and are told by the first error in the report.
  struct Bad {
    const char* what;
    std::optional<std::string> list;  // none: no list on the card
    std::string csv;
    Fault result;
    std::string message;  // the path of the list's status, or a part of the first error
  };
  const std::string good_list = list_of(games_table(), 1);
  const Bad cases[] = {
      {"no list", std::nullopt, std::string(HEADER), Fault::not_found, "/card"},
      {"damaged list", "Korvaden", std::string(HEADER), Fault::damaged,
       testing::native("/card/romList.lch")},
      {"row in error", good_list,
       std::string(HEADER) + "ROMS\\GAME1.ROM,1,Fine\r\nROMS\\GAME2.ROM,1,\xD0\x96\r\n",
       Fault::bad_input, "U+0416"},
      {"unclosed quote", good_list, std::string(HEADER) + "ROMS\\GAME1.ROM,1,\"Fine\r\n",
       Fault::bad_input, "not closed"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem card;
    card.add_folder("/card");
    if (c.list) card.add_file("/card/romList.lch", *c.list);
    card.add_file("/card/VRAX.FAV",
                  testing::favourites_file({}, {{"ROMS\\GAME2.ROM", 48, 2, 1, "Beta"}}));
    const std::vector<std::string> before = card.names("/card");
    const Status result = import_names("/card", c.csv, {}, log.sink(), report, card);
    EXPECT_EQ(result.fault(), c.result);
    if (c.result == Fault::bad_input) {
      EXPECT_NE(report.errors.at(0).text.find(c.message), std::string::npos)
          << report.errors.at(0).text;
    } else {
      EXPECT_EQ(result.path(), c.message);
    }
    // Comparing the names in the folder also catches a backup, a temporary file or a record left
    // behind. The contents checked next may be none: a list that was missing must not have been
    // created.
    EXPECT_EQ(card.names("/card"), before);
    EXPECT_EQ(card.contents("/card/romList.lch"), c.list);
  }
}

TEST_F(ImportOnCard, AListThatCannotBeWrittenIsSaidAndLeavesTheFavourites) {
  const std::string favourites =
      testing::favourites_file({}, {{"ROMS\\GAME2.ROM", 48, 2, 1, "Beta"}});
  put("romList.lch", list_of(games_table(), 1));
  put("VRAX.FAV", favourites);
  // Makes the last step of replacing the list fail. The favourites point at places in the list, so
  // while the old list stays, they must stay with it: moved to D, GAME2's favourite would no
  // longer match the line the card still has in B.
  fs.fail(MemoryFileSystem::Op::rename, "/card/romList.lch");
  EXPECT_EQ(run(std::string(HEADER) + "ROMS\\GAME2.ROM,48,Delta\r\n"), Fault::not_written);
  EXPECT_EQ(log.lines, std::vector<std::string>{testing::native("cannot write /card/romList.lch")});
  EXPECT_EQ(file("VRAX.FAV"), favourites);
}

TEST_F(ImportOnCard, SectionLimitsAreWarnedAndLineLimitRefused) {
  // 255 lines in A, then one more renamed into it; with the 8.3 initial on,
  // 65535 entries with one line each get one line too many from one rename.
  RomTable table;
  for (int j = 0; j < 255; ++j) {
    const std::string number = std::to_string(j);
    push_rom_entry(table, testing::make_entry(std::string("A").append(number).append(".ROM"),
                                              std::string("A").append(number), 1));
  }
  push_rom_entry(table, testing::make_entry("B.ROM", "B", 1));
  for (std::size_t j = 0; j < table.count(); ++j) table.entries[j].scan_index = static_cast<int>(j);
  put("romList.lch", list_of(table, 1));
  ASSERT_EQ(run(std::string(HEADER) + "B.ROM,1,Aardvark\r\n"), Fault::none);
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"WARNING: section A has 256 ROMs (VRAX limit 255)"});
  EXPECT_EQ(report.list.warning_count, 1);
  // The 255 ROMs and B.ROM had one line each, 256 in all. As Aardvark, B.ROM is listed under A and
  // also under B, which gives 257 lines and the 256 in section A of the warning.
  EXPECT_EQ(report.list.list_entries, 257);

  MemoryFileSystem full;
  full.add_folder("/card");
  RomTable big;
  for (int j = 0; j < MAX_LIST_LINES; ++j) {
    // Five digits are enough for the highest number, 65534, and the name takes 10 characters and a
    // closing zero, so it fits. Name and path are the same, so each entry has a single line under
    // R and the list is exactly full.
    char path[16];
    std::snprintf(path, sizeof path, "R%05d.ROM", j);
    push_rom_entry(big, testing::make_entry(path, path, 1));
  }
  for (std::size_t j = 0; j < big.count(); ++j) big.entries[j].scan_index = static_cast<int>(j);
  full.add_file("/card/romList.lch", list_of(big, 1));
  CollectedLog big_log;
  // As Zero, the first ROM needs a line under Z beside its line under R, one more than a list can
  // hold. This limit refuses the import, where a full section only brings a warning.
  EXPECT_EQ(import_names("/card", std::string(HEADER) + "R00000.ROM,1,Zero\r\n", {}, big_log.sink(),
                         report, full)
                .fault(),
            Fault::too_many);
  EXPECT_EQ(big_log.lines.back(), "too many entries");
  // The count is given even though the list is refused, so that a user can be told by how much it
  // is too long. The folder must then hold the old list alone, with no backup or temporary file.
  EXPECT_EQ(report.list.list_entries, MAX_LIST_LINES + 1);
  EXPECT_EQ(full.names("/card"), std::vector<std::string>{"romList.lch"});
}

}  // namespace
}  // namespace quorbel
