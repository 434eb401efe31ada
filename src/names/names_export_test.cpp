/*
 * Checks the CSV that names_csv writes, first byte for byte and then by reading it back with
 * read_csv. The exact text pins quoting, line ends, the byte-order mark and the guard against
 * formulas; the reading back shows that names, file names and origins survive the trip. Files and
 * sources are optional, so the tests pass neither, one or the other.
 */
#include "names/names_export.h"

#include <gtest/gtest.h>

#include "common/text_encoding.h"
#include "list_builder/tidy_name_rule.h"
#include "names/csv.h"
#include "names/spreadsheet_text.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::table_of;

TEST(NamesCsv, HeaderThenOneRowPerEntryToTheByte) {
  const RomTable table = table_of({{"ROMS\\GALAGA.ROM", "Galaga (arcade)", 16},
                                   {"ROMS\\SUB\\ELAN.ROM", "\xC9lan, \"vital\" \x80", 48},
                                   {"ZAP.ROM", "", 65535},
                                   {"-GAME.ROM", "=HYPERLINK(\"http://x\",\"y\")", 1},
                                   {"@A.ROM", "+1", 2}});
  // Without files and sources the last two columns are quoted empty fields, while the size stays
  // unquoted. A quote inside a field is doubled, byte C9 becomes C3 89 and byte 80 becomes E2 82
  // AC, and a path or name that starts with -, =, @ or + gets an apostrophe in front.
  EXPECT_EQ(names_csv(table),
            "\xEF\xBB\xBF"
            "path,size_kib,name,file,origin\r\n"
            "\"ROMS\\GALAGA.ROM\",16,\"Galaga (arcade)\",\"\",\"\"\r\n"
            "\"ROMS\\SUB\\ELAN.ROM\",48,\"\xC3\x89lan, \"\"vital\"\" \xE2\x82\xAC\",\"\",\"\"\r\n"
            "\"ZAP.ROM\",65535,\"\",\"\",\"\"\r\n"
            "\"'-GAME.ROM\",1,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",\"\",\"\"\r\n"
            "\"'@A.ROM\",2,\"'+1\",\"\",\"\"\r\n");
}

TEST(NamesCsv, TheFileColumnNamesEachFileAsTheSystemSpellsIt) {
  const RomTable table = table_of({{"ROMS\\KONAMI~1.ROM", "KONAMI~1.ROM", 16},
                                   {"ROMS\\GONE.ROM", "Gone", 8},
                                   {"ROMS\\ELAN.ROM", "Elan", 8},
                                   {"ROMS\\EQ.ROM", "Eq", 8}});
  std::vector<LineFile> files(4);
  // The second file keeps found false, which leaves its column empty.
  files[0].found = files[2].found = files[3].found = true;
  files[0].name = "Konami, \"Metal Gear\".rom";
  files[2].name = "\u00C9lan \u0416.rom";  // Windows-1252 has no Zhe
  files[3].name = "=cmd.rom";
  const std::string csv = names_csv(table, files);
  EXPECT_NE(
      csv.find(
          "\"ROMS\\KONAMI~1.ROM\",16,\"KONAMI~1.ROM\",\"Konami, \"\"Metal Gear\"\".rom\",\"\"\r\n"),
      std::string::npos);
  EXPECT_NE(csv.find("\"ROMS\\GONE.ROM\",8,\"Gone\",\"\",\"\"\r\n"), std::string::npos);
  EXPECT_NE(csv.find("\"ROMS\\ELAN.ROM\",8,\"Elan\",\"\xC3\x89lan \xD0\x96.rom\",\"\"\r\n"),
            std::string::npos);
  EXPECT_NE(csv.find("\"ROMS\\EQ.ROM\",8,\"Eq\",\"'=cmd.rom\",\"\"\r\n"), std::string::npos);
  const CsvText back = read_csv(csv);
  ASSERT_EQ(back.error.text, "");
  // Record 0 is the header, so entry 0 is record 1.
  EXPECT_EQ(back.records[1].fields[3], "Konami, \"Metal Gear\".rom");
}

TEST(NamesCsv, TheOriginColumnSaysWhereEachNameCameFrom) {
  const RomTable table = table_of({{"ROMS\\A.ROM", "A", 1},
                                   {"ROMS\\B.ROM", "B", 1},
                                   {"ROMS\\C.ROM", "C", 1},
                                   {"ROMS\\D.ROM", "D", 1}});
  const std::vector<NameSource> sources = {{NameOrigin::typed, 0, ""},
                                           {NameOrigin::file_name, 0, ""},
                                           {NameOrigin::tidy, KEEP_REGION, ""},
                                           {NameOrigin::dat, 0, "MSX (2024).dat"}};
  const CsvText back = read_csv(names_csv(table, {}, sources));
  ASSERT_EQ(back.error.text, "");
  ASSERT_EQ(back.records.size(), 5u);
  EXPECT_EQ(back.records[0].fields.back(), "origin");
  std::vector<std::string> origins;
  for (std::size_t i = 1; i < back.records.size(); ++i)
    origins.push_back(back.records[i].fields.at(4));
  EXPECT_EQ(origins,
            (std::vector<std::string>{"typed", "file", "tidy:region", "dat:MSX (2024).dat"}));
}

TEST(NamesCsv, EveryByteOfANameComesBackThroughTheCsvReader) {
  std::string every;
  // Starts at 1, as check_name refuses a NUL in a name.
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  RomTable table;
  // 255 bytes in steps of 95, the longest name that check_name accepts, give names of 95, 95 and
  // 65 bytes. The first holds the quote, the comma, CR and LF, which must stay inside one field.
  for (std::size_t at = 0; at < every.size(); at += 95)
    push_rom_entry(table,
                   testing::make_entry(std::string("R").append(std::to_string(at)).append(".ROM"),
                                       every.substr(at, 95), 1));
  const CsvText back = read_csv(names_csv(table));
  ASSERT_EQ(back.error.text, "");
  ASSERT_EQ(back.records.size(), table.count() + 1);
  for (std::size_t i = 0; i < table.count(); ++i) {
    const std::string utf8 = text_from_spreadsheet(back.records[i + 1].fields[2]);
    // A character with no way back to Windows-1252 would turn into '?' and differ from the byte it
    // came from.
    EXPECT_EQ(wide_to_cp1252(utf8_to_wide(utf8), '?'), display_name_of(table.entries[i]));
  }
}

}  // namespace
}  // namespace quorbel
