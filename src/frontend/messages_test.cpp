/*
 * Checks that the two message tables fit each other, and that values and counts are put into words
 * correctly. The table test walks both languages by the same index, so a message that is null in
 * one, or takes a different number of values there, shows up.
 */
#include "frontend/messages.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quorbel {
namespace {

// Counts placeholders as message_text finds them, moving two characters on after each match.
int values_taken(std::string_view format) {
  int count = 0;
  for (std::size_t at = format.find("%s"); at != std::string_view::npos;
       at = format.find("%s", at + 2))
    ++count;
  return count;
}

// Each language's table holds every message, each taking the same values as
// the other language's, and every count's words.
TEST(Messages, EachLanguageHoldsEveryMessageWithTheSameValues) {
  for (int i = 0; i < MESSAGE_TEXT_COUNT; ++i) {
    const char* english = MESSAGES_ENGLISH.text[i];
    const char* french = MESSAGES_FRENCH.text[i];
    // A null entry has to end the test here, since values_taken would build a string_view from it.
    ASSERT_NE(english, nullptr) << i;
    ASSERT_NE(french, nullptr) << i;
    EXPECT_EQ(values_taken(english), values_taken(french)) << english;
  }
  for (int i = 0; i < COUNTED_MESSAGE_COUNT; ++i)
    for (const Messages* table : {&MESSAGES_ENGLISH, &MESSAGES_FRENCH}) {
      ASSERT_NE(table->counted_messages[i].one, nullptr) << i;
      ASSERT_NE(table->counted_messages[i].many, nullptr) << i;
    }
  // The checks above would also pass with the tables swapped, so the link from each language's
  // strings is compared on its own.
  EXPECT_EQ(UI_STRINGS_ENGLISH.messages, &MESSAGES_ENGLISH);
  EXPECT_EQ(UI_STRINGS_FRENCH.messages, &MESSAGES_FRENCH);
}

// The values go in in turn, whatever they hold; a missing one leaves its
// place empty.
TEST(Messages, ValuesGoInInTheirOrder) {
  EXPECT_EQ(message_text(UI_STRINGS_ENGLISH, MESSAGE_REAL_RUN_STOP, {"6", "nothing written: %s"}),
            "A real run would end with exit code 6: nothing written: %s.");
  EXPECT_EQ(message_text(UI_STRINGS_FRENCH, MESSAGE_REAL_RUN_STOP, {"6", "x"}),
            "Une vraie g\u00e9n\u00e9ration finirait avec le code de sortie 6 : x.");
  EXPECT_EQ(message_text(UI_STRINGS_ENGLISH, MESSAGE_NO_LIST, {}), "no romList.lch in ");
  EXPECT_EQ(message_text(UI_STRINGS_ENGLISH, MESSAGE_NO_NAME_CHANGED),
            "No name changed - nothing written.");
}

// The 0 cases tell the languages apart: English takes the plural there, French the singular.
TEST(Messages, CountsTakeTheirLanguagesNumber) {
  const struct {
    const UiStrings* strings;
    long long count;
    std::string text;
  } cases[] = {
      {&UI_STRINGS_ENGLISH, 0, "0 rows in error"},  {&UI_STRINGS_ENGLISH, 1, "1 row in error"},
      {&UI_STRINGS_ENGLISH, 2, "2 rows in error"},  {&UI_STRINGS_FRENCH, 0, "0 ligne en erreur"},
      {&UI_STRINGS_FRENCH, 1, "1 ligne en erreur"}, {&UI_STRINGS_FRENCH, 2, "2 lignes en erreur"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(counted_message(*c.strings, COUNTED_ROWS_IN_ERROR, c.count), c.text);
}

}  // namespace
}  // namespace quorbel
