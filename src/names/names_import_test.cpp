#include "names/names_import.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "build/romlist_format.h"
#include "build/run_test_files.h"
#include "build/test_roms.h"
#include "names/names_export.h"
#include "support/memory_file_system.h"

namespace quorbel {
namespace {

using test_roms::table_of;
using testing::CollectedLog;
using testing::MemoryFileSystem;

const std::string NAME_100(100, 'n');  // longer than a scan gives: only a list keeps it

RomTable base_entries() {
  return table_of({{"ROMS\\GALAGA.ROM", "GALAGA.ROM", 16},
                   {"ROMS\\ARKANOID.ROM", "Arkanoid", 32},
                   {"ROMS\\SUB\\KNIGHT.ROM", "KNIGHT.ROM", 48},
                   {"LONG.ROM", NAME_100, 8}});
}

constexpr char HEADER[] = "path,size_kib,name\r\n";

struct ImportCase {
  const char* what;
  std::string csv;
  int changed = 0;
  int unchanged = 0;
  std::vector<std::pair<int, std::string>> unknown;  // line, path
  // line, a part of the message; with errors, no name changes
  std::vector<std::pair<int, std::string>> errors;
  std::map<std::string, std::string> names;  // path -> Windows-1252 name afterwards
};

const std::string X95(95, 'x');
const std::string X96(96, 'x');

const ImportCase IMPORT_CASES[] = {
    {"bom_and_crlf", "\xEF\xBB\xBF" + std::string(HEADER) + "ROMS\\GALAGA.ROM,16,Galaga (arcade)\r\n",
     1, 0, {}, {}, {{"ROMS\\GALAGA.ROM", "Galaga (arcade)"}}},
    {"no_bom_lf_no_final_break", "path,size_kib,name\nROMS\\GALAGA.ROM,16,Galaga\nROMS\\ARKANOID.ROM,32,Arkanoid",
     1, 1, {}, {}, {{"ROMS\\GALAGA.ROM", "Galaga"}, {"ROMS\\ARKANOID.ROM", "Arkanoid"}}},
    {"quoted_comma_quotes_line_break",
     std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\"Galaga, \"\"the\"\" one\"\r\n\"ROMS\\ARKANOID.ROM\",32,\"Ark\r\nnoid\"\r\n",
     2, 0, {}, {}, {{"ROMS\\GALAGA.ROM", "Galaga, \"the\" one"}, {"ROMS\\ARKANOID.ROM", "Ark\r\nnoid"}}},
    {"accents_and_euro", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\xC3\x89lan \xE2\x82\xAC \xC5\x93uvre\r\n",
     1, 0, {}, {}, {{"ROMS\\GALAGA.ROM", "\xC9lan \x80 \x9Cuvre"}}},
    {"character_outside_windows_1252", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\xD0\x96uk\r\n",
     0, 0, {}, {{2, "Windows-1252 lacks: U+0416 (\xD0\x96)"}}, {}},
    {"character_beyond_the_basic_plane", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,Fun \xF0\x9F\x98\x80\r\n",
     0, 0, {}, {{2, "U+1F600"}}, {}},
    {"file_saved_as_windows_1252", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\xC9lan\r\n",
     0, 0, {}, {{2, "not UTF-8 (byte 0xC9)"}}, {}},
    {"95_bytes_fit", std::string(HEADER) + "ROMS\\GALAGA.ROM,16," + X95 + "\r\n",
     1, 0, {}, {}, {{"ROMS\\GALAGA.ROM", X95}}},
    {"96_bytes_too_long", std::string(HEADER) + "ROMS\\GALAGA.ROM,16," + X96 + "\r\n",
     0, 0, {}, {{2, "name of 96 bytes in Windows-1252, longer than 95"}}, {}},
    {"accent_counts_one_byte", std::string(HEADER) + "ROMS\\GALAGA.ROM,16," + std::string(94, 'x') + "\xC3\xA9\r\n",
     1, 0, {}, {}, {{"ROMS\\GALAGA.ROM", std::string(94, 'x') + "\xE9"}}},
    {"a_long_name_the_list_holds_is_kept", std::string(HEADER) + "LONG.ROM,8," + NAME_100 + "\r\n",
     0, 1, {}, {}, {{"LONG.ROM", NAME_100}}},
    {"empty_name", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\r\n", 0, 0, {}, {{2, "empty name"}}, {}},
    {"repeated_path_same_name", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,G\r\nroms\\galaga.rom,16,G\r\n",
     1, 0, {}, {}, {{"ROMS\\GALAGA.ROM", "G"}}},
    {"repeated_path_two_names", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,G\r\nROMS\\ARKANOID.ROM,32,A\r\nroms\\Galaga.rom,16,H\r\n",
     2, 0, {}, {{4, "roms\\Galaga.rom has another name on line 2"}}, {}},
    {"case_of_the_path_ignored", std::string(HEADER) + "roms\\sub\\Knight.rom,48,Knight Lore\r\n",
     1, 0, {}, {}, {{"ROMS\\SUB\\KNIGHT.ROM", "Knight Lore"}}},
    {"unknown_paths_named", std::string(HEADER) + "ROMS\\GONE.ROM,1,Gone\r\nROMS\\GALAGA.ROM,16,Galaga\r\nROMS/ARKANOID.ROM,32,Slash\r\n",
     1, 0, {{2, "ROMS\\GONE.ROM"}, {4, "ROMS/ARKANOID.ROM"}}, {}, {{"ROMS\\GALAGA.ROM", "Galaga"}}},
    {"unclosed_quote", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,Galaga\r\nROMS\\ARKANOID.ROM,32,\"Ark\r\n",
     1, 0, {}, {{3, "a quoted field is not closed"}}, {}},
    {"missing_header", "ROMS\\GALAGA.ROM,16,Galaga\r\n", 0, 0, {}, {{1, "missing header"}}, {}},
    {"empty_file", "", 0, 0, {}, {{1, "missing header"}}, {}},
    {"columns_in_any_order_extra_ignored",
     "Name,notes,PATH\r\nGalaga,\"two\r\nlines, of notes\",ROMS\\GALAGA.ROM\r\nArkanoid,,ROMS\\ARKANOID.ROM\r\n",
     1, 1, {}, {}, {{"ROMS\\GALAGA.ROM", "Galaga"}}},
    {"blank_lines_passed_over", std::string(HEADER) + "\r\nROMS\\GALAGA.ROM,16,Galaga\r\n,,\r\n",
     1, 0, {}, {}, {{"ROMS\\GALAGA.ROM", "Galaga"}}},
    {"short_row_and_row_without_path", std::string(HEADER) + "ROMS\\GALAGA.ROM,16\r\n,,Nameless\r\n",
     0, 0, {}, {{2, "no name column"}, {3, "a name without a path"}}, {}},
    {"lines_counted_through_quoted_breaks",
     std::string(HEADER) + "ROMS\\ARKANOID.ROM,32,\"A\r\nB\r\nC\"\r\nROMS\\GALAGA.ROM,16,\r\n",
     1, 0, {}, {{5, "empty name"}}, {}},
    {"every_error_reported", std::string(HEADER) + "ROMS\\GALAGA.ROM,16,\r\nROMS\\ARKANOID.ROM,32," + X96 + "\r\n",
     0, 0, {}, {{2, "empty name"}, {3, "96 bytes"}}, {}},
};

class ApplyNamesCsv : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ApplyNamesCsv, ReportOrError) {
  const ImportCase& c = GetParam();
  RomTable entries = base_entries();
  NamesImportReport report;
  apply_names_csv(c.csv, entries, report);

  std::vector<std::pair<int, std::string>> unknown;
  for (const CsvRowNote& n : report.unknown) unknown.emplace_back(n.line, n.text);
  EXPECT_EQ(unknown, c.unknown);
  ASSERT_EQ(report.errors.size(), c.errors.size());
  for (std::size_t i = 0; i < c.errors.size(); ++i) {
    EXPECT_EQ(report.errors[i].line, c.errors[i].first);
    EXPECT_NE(report.errors[i].text.find(c.errors[i].second), std::string::npos)
        << report.errors[i].text;
  }
  EXPECT_EQ(report.changed, c.changed);
  EXPECT_EQ(report.unchanged, c.unchanged);

  const RomTable before = base_entries();
  for (std::size_t j = 0; j < entries.count(); ++j) {
    const std::string path = entries.entries[j].short_path;
    std::string want(display_name_of(before.entries[j]));
    if (c.errors.empty() && c.names.count(path)) want = c.names.at(path);
    EXPECT_EQ(display_name_of(entries.entries[j]), want) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ApplyNamesCsv, ::testing::ValuesIn(IMPORT_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quorbel
