#include "names/names_export.h"

#include <gtest/gtest.h>

#include "common/text_encoding.h"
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
  EXPECT_EQ(names_csv(table),
            "\xEF\xBB\xBF"
            "path,size_kib,name\r\n"
            "\"ROMS\\GALAGA.ROM\",16,\"Galaga (arcade)\"\r\n"
            "\"ROMS\\SUB\\ELAN.ROM\",48,\"\xC3\x89lan, \"\"vital\"\" \xE2\x82\xAC\"\r\n"
            "\"ZAP.ROM\",65535,\"\"\r\n"
            "\"'-GAME.ROM\",1,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"\r\n"
            "\"'@A.ROM\",2,\"'+1\"\r\n");
}

TEST(NamesCsv, EveryByteOfANameComesBackThroughTheCsvReader) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  RomTable table;
  for (std::size_t at = 0; at < every.size(); at += 95)
    push_rom_entry(table, testing::make_entry(std::string("R").append(std::to_string(at)).append(".ROM"), every.substr(at, 95), 1));
  const CsvText back = read_csv(names_csv(table));
  ASSERT_EQ(back.error.text, "");
  ASSERT_EQ(back.records.size(), table.count() + 1);
  for (std::size_t i = 0; i < table.count(); ++i) {
    const std::string utf8 = text_from_spreadsheet(back.records[i + 1].fields[2]);
    EXPECT_EQ(wide_to_cp1252(utf8_to_wide(utf8), '?'), display_name_of(table.entries[i]));
  }
}

}  // namespace
}  // namespace quorbel
