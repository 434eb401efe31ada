/*
 * Runs check_name over a table of names, one test per row, and compares the problem, the converted
 * part of the name and the details that go with it. A row leaves out trailing fields that its
 * problem does not set, so their defaults check that check_name left them alone.
 */
#include "names/name_check.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel {
namespace {

// What a refusal's message is made of, for the window's own words.
struct CheckCase {
  const char* what;
  std::string utf8;
  NameProblem problem;
  std::string name;  // Windows-1252, as far as it converts
  char32_t code_point = 0;
  std::string character = {};
  std::size_t bytes = 0;
};

// The limit counts converted bytes: 94 x and an accented letter are 96 bytes of UTF-8 but 95 in
// Windows-1252, which fits.
const CheckCase CHECK_CASES[] = {
    {"fits", "\xC3\x89lan \xE2\x82\xAC", NameProblem::none, "\xC9lan \x80"},
    {"95_bytes_with_an_accent", std::string(94, 'x') + "\xC3\xA9", NameProblem::none,
     std::string(94, 'x') + "\xE9"},
    {"96_bytes", std::string(96, 'x'), NameProblem::too_long, std::string(96, 'x'), 0, "", 96},
    {"empty", "", NameProblem::empty, ""},
    {"spaces_tab_and_no_break_space", " \t\xC2\xA0", NameProblem::blank, " \t\xA0"},
    {"cyrillic", "Zh \xD0\x96uk", NameProblem::lacks_character, "Zh ", 0x416, "\xD0\x96"},
    {"beyond_the_basic_plane", "\xF0\x9F\x98\x80", NameProblem::lacks_character, "", 0x1F600,
     "\xF0\x9F\x98\x80"},
    {"nul", std::string("a\0b", 3), NameProblem::lacks_character, "a", 0, ""},
    {"windows_1252_bytes", "\xC9lan", NameProblem::not_utf8, ""},
};

class CheckName : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckName, SaysWhatStopsTheName) {
  const CheckCase& c = GetParam();
  const NameCheck check = check_name(c.utf8);
  EXPECT_EQ(check.problem, c.problem);
  EXPECT_EQ(check.name, c.name);
  EXPECT_EQ(check.code_point, c.code_point);
  EXPECT_EQ(check.character, c.character);
  EXPECT_EQ(check.bytes, c.bytes);
}

// The what of a row becomes part of its test's name, so it must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, CheckName, ::testing::ValuesIn(CHECK_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quorbel
