// Inputs that once broke a property of the fuzz targets, replayed through the
// same checks on every build.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "checks.h"

namespace quorbel::fuzz {
namespace {

using Check = std::string (*)(std::span<const std::uint8_t>);

struct Regression {
  const char* name;
  Check check;
  std::string_view input;
};

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const Regression REGRESSIONS[] = {
    {"empty_list", check_romlist_read, ""},
    {"empty_favourites", check_favourites, ""},
    {"empty_text", check_text, ""},
    {"empty_merge", check_merge_and_write, ""},
    {"empty_names_import", check_names_import, ""},
    {"empty_fat_volume", check_fat_volume, ""},
    {"empty_dat", check_dat_read, ""},
    {"empty_tidy_names", check_tidy_names, ""},
    {"empty_line_record", check_line_record_read, ""},
    // Names that meet once tidied, told apart by a tag, by two, or not at all.
    {"tidy_names_alike", check_tidy_names,
     "\x01Zanac (1986)(Pony).rom\nZanac (1987)(Pony).rom\n=Zanac\nZ (1986)(A).rom\n"
     "Z (1986)(B).rom\nZ (1987)(A).rom\nZ (1987)(B).rom\nGame  (1987).rom\nGame (1987).rom\n"
     "(1987).rom\n=Zanac (1986)\nGalaga (USA).rom\nGalaga (USA) (Rev 1).rom"},
    // A long title whose only blank follows a separator: cut in the word.
    {"tidy_title_of_separators", check_tidy_names,
     "\x01: "
     "(1987)(Konami)"
     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
     "\xFF\xFF\xFF"
     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
     "\xFF\xFF"
     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF[a].rom"},
    // A rom of a game whose name's tag reads as another rom's number.
    {"dat_tag_like_a_number", check_dat_read,
     "<datafile><game name=\"g\"><rom name=\"a (rom 2 of 2)\" size=\"1\" crc=\"1\"/>"
     "<rom size=\"1\" crc=\"2\"/></game></datafile>"},
    // Names with quotes of the other kind and entities: the text DAT keeps them.
    {"dat_quotes_and_entities", check_dat_read,
     "<datafile><game name=\"It's &amp; &lt;b&gt;\"><description>x</description>"
     "<rom name=\"a'b.rom\" size=\"1\" crc=\"1\"/></game></datafile>"},
    // A refusal whose reason quotes a key that ends in ": ".
    {"dat_reason_ends_like_its_line", check_dat_read,
     "game (\n\tname \"Zanac\"\n\trom ( name ( \"Microsoft - M: \"\n) )\n)\n"},
    // A rename that moves a ROM into another section, with the 8.3 initial.
    {"names_import_rename", check_names_import,
     "\x03path,size_kib,name\r\nROMS\\GAME1.ROM,16,Zebra\r\nroms\\elite.rom,64,\xC3\x89lite "
     "II\r\n"},
    // A preview of an import whose names look like a spreadsheet's errors:
    // made, and the import for real refused.
    {"names_import_preview_of_spreadsheet_changes", check_names_import,
     "\x06path,zke_iizb,name\nroms\\elite.rom,64,Erreur:\xC3\x89lite \xE2\x82\xAC\nGONE.ROM,1,x\n"},
    // A stored 8.3 name whose second byte is a small letter is taken as it is.
    {"text_alternate_name_as_stored", check_text,
     std::string_view("\x09\xc9\0l\0i\0t\0e\0t\0e\0.\0r\0o\0*\xde", 23)},
    // No old list, yet its spelling asked for: the new list takes the default name.
    {"merge_capitals_without_a_list", check_merge_and_write, "\x52"},
};

class FuzzRegression : public ::testing::TestWithParam<Regression> {};

TEST_P(FuzzRegression, PropertyHolds) {
  EXPECT_EQ(GetParam().check(bytes_of(GetParam().input)), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(REGRESSIONS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorbel::fuzz
