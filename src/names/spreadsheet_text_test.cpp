/*
 * Checks the guard against formulas in both directions, then runs spreadsheet_change over a table
 * of changes, some made by spreadsheet programs and some by users. The second half of the table
 * matters as much as the first, since a rename wrongly given a reason would not pass as the user's
 * own.
 */
#include "names/spreadsheet_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel {
namespace {

TEST(SpreadsheetSafeText, GuardsFormulaStartsAndIsUndoneExactly) {
  // Each pair is read both ways: the name has to give the exported text, and that text the name.
  // Names that need no guard have the same text on both sides.
  const std::pair<const char*, const char*> cases[] = {
      {"Galaga", "Galaga"},
      {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {"+1", "'+1"},
      {"-5", "'-5"},
      {"@SUM(1)", "'@SUM(1)"},
      {"'=x", "''=x"},  // an apostrophe of the name's own stays
      {"''-x", "'''-x"},
      {"'Allo 'Allo!", "'Allo 'Allo!"},  // no formula after the apostrophe: as it is
      {"'", "'"},
      {"", ""},
      {"a=b", "a=b"},
      {" =x", " =x"},
  };
  for (const auto& [name, exported] : cases) {
    EXPECT_EQ(spreadsheet_safe_text(name), exported) << name;
    EXPECT_EQ(text_from_spreadsheet(exported), name) << exported;
  }
  // A field typed without the guard means what it says.
  EXPECT_EQ(text_from_spreadsheet("=x"), "=x");
  // No formula start follows the apostrophe, so it belongs to the name and stays.
  EXPECT_EQ(text_from_spreadsheet("'Allo"), "'Allo");
}

// One change of a name, with the exact reason text expected for it; rewording a reason in
// spreadsheet_change means changing it here too.
struct ChangeCase {
  const char* old_name;
  const char* new_name;
  const char* looks_like;  // null: a change a user makes
};

// What LibreOffice Calc and Excel make of names, and renames that users make.
const ChangeCase CHANGE_CASES[] = {
    {"007", "7", "a number"},
    {"0012", "12", "a number"},
    {"3.50", "3.5", "a number"},
    {"3,50", "3.5", "a number"},
    {"1e5", "100000", "a number"},
    {"123456789012", "1.23457E+11", "a number"},
    {"1,000", "1000", "a number"},
    {"50%", "50.00%", "a number"},
    {"50%", "0.5", "a number"},
    {"+1", "1", "a number"},
    {"1/2", "01/02/26", "a date"},
    {"1/2", "2-Jan", "a date"},
    {"3-4", "04/03/2026", "a date"},
    {"Jan 5", "01/05/26", "a date"},
    {"1/2", "46024", "a date"},
    {"12:30", "12:30:00 PM", "a date"},
    {"=HYPERLINK(\"http://x\",\"y\")", "y", "a formula's result"},
    {"-5+2", "-3", "a formula's result"},
    {"@SUM(1)", "1", "a formula's result"},
    {"@foo", "#NAME?", "a formula's error"},
    {"=1/0", "Err:532", "a formula's error"},
    {"true", "TRUE", "a truth value"},
    {"Tab\there", "Tabhere", "its tabs or line breaks dropped"},
    {"Two\r\nlines", "Twolines", "its tabs or line breaks dropped"},
    // Renames.
    {"1942", "1943", nullptr},
    {"007", "007 GoldenEye", nullptr},
    {"GALAGA.ROM", "Galaga", nullptr},
    {"Dec 1986", "Dec 1987", nullptr},
    {"R-Type", "R-Type II", nullptr},
    {"- Demo -", "Demo", nullptr},
    {"3.50", "3.5 (fixed)", nullptr},
    {"10 Yard Fight", "10-Yard Fight", nullptr},
    {"true", "True Lies", nullptr},
    {"Galaga", "01/02/26", nullptr},
    {"Same", "Same", nullptr},
};

// The renames come close to the rules: "1942" to "1943" are both numbers but too far apart, and
// "Galaga" to "01/02/26" ends in a date that the old name could not have been read as.
TEST(SpreadsheetChange, NamesWhatASpreadsheetMadeOfAName) {
  for (const ChangeCase& c : CHANGE_CASES) {
    const char* got = spreadsheet_change(c.old_name, c.new_name);
    // Null becomes "(none)" because a std::string cannot be made from a null pointer, and so that
    // the texts are compared and not their addresses.
    EXPECT_EQ(got ? std::string(got) : "(none)", c.looks_like ? c.looks_like : "(none)")
        << '"' << c.old_name << "\" -> \"" << c.new_name << '"';
  }
}

}  // namespace
}  // namespace quorbel
