/*
 * Checks the English and French window texts, and the functions that pick and fill them, against
 * values written out by hand. The first two tests compare whole tables entry by entry. The next
 * ones cover the choice of table from a language id, the extra texts that follow the chosen table,
 * and the number that takes the singular. The last two count the placeholders in the questions,
 * because a format string that disagrees with its arguments would still compile.
 */
#include "frontend/ui_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/text_encoding.h"

namespace quorbel {
namespace {

// The texts as the window shows them, written out here on their own so that a
// slip in either table shows up code unit by code unit.
const char16_t* const ENGLISH[UI_TEXT_COUNT] = {
    u"Quorbel - build romList.lch",
    u"&Folder to scan (inside the folder of this program):",
    u"&Browse...",
    u"Include &sub-folders",
    u"&Check the 'AB' ROM signature",
    u"List each ROM under its 8.3 &initial too (like Vessort)",
    u"&Update the existing romList.lch (keep names, drop missing ROMs)",
    u"Update VRAX.FAV (fa&vourites)",
    u"&Preview only (write nothing)",
    u"&Generate romList.lch",
    u"Ready.",
    u"Scanning...",
    u"The folder must be inside the folder of this program (the romList paths are relative to it).",
    u"Folder not found.",
    u"%ls, %ls (%ls, %ls, %ls), %ls.",
    u"Preview - nothing written.",
    u"romList.lch written.",
    u"VRAX.FAV: %ls, %ls.",
    u"Error",
    u"Choose the folder to scan",
};

const char16_t* const FRENCH[UI_TEXT_COUNT] = {
    u"Quorbel - g\u00e9n\u00e8re romList.lch",
    u"&Dossier \u00e0 scanner (dans le dossier de ce programme) :",
    u"&Parcourir...",
    u"&Inclure les sous-dossiers",
    u"V\u00e9rifier la &signature ROM \u00ab AB \u00bb",
    u"&Lister aussi chaque ROM sous l'initiale du nom 8.3 (comme Vessort)",
    u"&Mettre \u00e0 jour le romList.lch existant (garde les noms, retire les ROM absentes)",
    u"Mettre \u00e0 jour VRAX.FAV (fa&voris)",
    u"&Aper\u00e7u seulement (n'\u00e9crit rien)",
    u"&G\u00e9n\u00e9rer romList.lch",
    u"Pr\u00eat.",
    u"Analyse...",
    u"Le dossier doit se trouver dans le dossier de ce programme (les chemins du romList lui "
    u"sont relatifs).",
    u"Dossier introuvable.",
    u"%ls, %ls (%ls, %ls, %ls), %ls.",
    u"Aper\u00e7u - rien n'a \u00e9t\u00e9 \u00e9crit.",
    u"romList.lch \u00e9crit.",
    u"VRAX.FAV : %ls, %ls.",
    u"Erreur",
    u"Choisissez le dossier \u00e0 scanner",
};

// Taking the array by reference keeps its length in the type, so an array of another size does not
// compile.
void expect_table(const UiStrings& table, const char16_t* const (&expected)[UI_TEXT_COUNT]) {
  for (int i = 0; i < UI_TEXT_COUNT; ++i) {
    // Must come before the comparison, because building a std::u16string from a null pointer is
    // undefined. A failure leaves this helper at once, so later entries go unchecked.
    ASSERT_NE(table.text[i], nullptr) << "entry " << i;
    // The strings are built to compare contents; the bare pointers would compare addresses.
    EXPECT_EQ(std::u16string(table.text[i]), std::u16string(expected[i])) << "entry " << i;
  }
}

TEST(UiStrings, EnglishTableHoldsTheWindowTexts) { expect_table(UI_STRINGS_ENGLISH, ENGLISH); }

TEST(UiStrings, FrenchTableHoldsTheWindowTexts) { expect_table(UI_STRINGS_FRENCH, FRENCH); }

TEST(UiStrings, LanguageChoiceFollowsThePrimaryLanguageByte) {
  struct Case {
    std::uint16_t language;
    const UiStrings* expected;
  };
  // The low byte decides: 0x0C0C and 0x100C both end in 0x0C and give French, while 0x0409 keeps
  // the same high byte as 0x040C and gives English.
  const Case cases[] = {
      {0x040C, &UI_STRINGS_FRENCH},                                  // France
      {0x0C0C, &UI_STRINGS_FRENCH},                                  // Canada
      {0x080C, &UI_STRINGS_FRENCH},                                  // Belgium
      {0x100C, &UI_STRINGS_FRENCH},                                  // Switzerland
      {0x0409, &UI_STRINGS_ENGLISH},                                 // United States
      {0x0407, &UI_STRINGS_ENGLISH},                                 // Germany
      {0x0000, &UI_STRINGS_ENGLISH}, {0x000D, &UI_STRINGS_ENGLISH},  // one above French
  };
  for (const Case& c : cases) {
    // Addresses are compared, so the function has to return the shared table itself, not a copy.
    EXPECT_EQ(&strings_for_language(c.language), c.expected) << std::hex << c.language;
  }
}

TEST(UiStrings, ExtraTextsFollowTheActiveTable) {
  for (int i = 0; i < EXTRA_TEXT_COUNT; ++i) {
    // The cast relies on the ExtraText values running from 0 without gaps.
    const auto which = static_cast<ExtraText>(i);
    const std::u16string english = extra_text(UI_STRINGS_ENGLISH, which);
    const std::u16string french = extra_text(UI_STRINGS_FRENCH, which);
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(french.empty());
    // Catches a text left untranslated in one of the tables.
    EXPECT_NE(english, french);
  }
}

TEST(UiStrings, TheSingularIsForOneAndInFrenchForZeroToo) {
  // English takes the singular for exactly 1, so -1 is plural. French takes it for -1, 0 and 1,
  // and turns plural from 2 and -2.
  const struct {
    const UiStrings* strings;
    long long count;
    bool singular;
  } cases[] = {
      {&UI_STRINGS_ENGLISH, 0, false}, {&UI_STRINGS_ENGLISH, 1, true},
      {&UI_STRINGS_ENGLISH, 2, false}, {&UI_STRINGS_ENGLISH, -1, false},
      {&UI_STRINGS_FRENCH, 0, true},   {&UI_STRINGS_FRENCH, 1, true},
      {&UI_STRINGS_FRENCH, -1, true},  {&UI_STRINGS_FRENCH, 2, false},
      {&UI_STRINGS_FRENCH, -2, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(takes_singular(*c.strings, c.count), c.singular)
        << wide_to_utf8((*c.strings)[TEXT_TITLE]) << " " << c.count;
}

TEST(UiStrings, TheUnreadableNamesQuestionTakesTheFileAndWhy) {
  for (const UiStrings* strings : {&UI_STRINGS_ENGLISH, &UI_STRINGS_FRENCH}) {
    const std::u16string question = extra_text(*strings, EXTRA_CONFIRM_UNREADABLE);
    const std::size_t first = question.find(u'%');
    const std::size_t second = question.find(u'%', first + 1);
    // Covers a missing first placeholder too: npos + 1 wraps to 0, so the second search starts
    // over and also ends at npos. It has to stop the test here, as substr would throw on npos.
    ASSERT_NE(second, std::u16string::npos);
    EXPECT_EQ(question.substr(first, 3), u"%ls");
    EXPECT_EQ(question.substr(second, 3), u"%ls");
    // A third percent sign would ask for an argument beyond the file and the reason.
    EXPECT_EQ(question.find(u'%', second + 1), std::u16string::npos);
  }
}

// Each question takes its figures, as many %d as it is given, and nothing else.
TEST(UiStrings, TheQuestionsTakeTheirFiguresOnly) {
  const std::pair<ExtraText, std::size_t> questions[] = {{EXTRA_CONFIRM_EMPTYING, 1},
                                                         {EXTRA_CONFIRM_REMOVING_UNNAMED, 2}};
  for (const UiStrings* strings : {&UI_STRINGS_ENGLISH, &UI_STRINGS_FRENCH}) {
    for (const auto& [which, figures] : questions) {
      const std::u16string question = extra_text(*strings, which);
      std::size_t found = 0;
      // Stepping by 2 passes the whole "%d". A question with two figures thus gives found = 2, and
      // a "%%" counts once but fails the check on its letters.
      for (std::size_t at = question.find(u'%'); at != std::u16string::npos;
           at = question.find(u'%', at + 2)) {
        EXPECT_EQ(question.substr(at, 2), u"%d") << which;
        ++found;
      }
      EXPECT_EQ(found, figures) << which;
    }
  }
}

}  // namespace
}  // namespace quorbel
