/*
 * Checks what the compiler can't see in the two text tables: that access keys do not clash within
 * a language, and that both languages take the same format arguments. Two small parsers,
 * access_key and conversions, pull those parts out of each text.
 */
#include "frontend/editor_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorbel {
namespace {

// The letter after "&", lower case; 0 when none.
char16_t access_key(const char16_t* text) {
  const std::u16string_view t(text);
  const std::size_t amp = t.find(u'&');
  // An "&" at the very end marks no letter, so it counts as none.
  if (amp == t.npos || amp + 1 >= t.size()) return 0;
  const char16_t c = t[amp + 1];
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
}

// The conversions of a format, in order.
std::u16string conversions(const char16_t* text) {
  std::u16string out;
  const std::u16string_view t(text);
  // Takes three units for "%ls" and two for the rest, so "Reading images: %d of %d..." gives
  // "%d%d".
  for (std::size_t i = t.find(u'%'); i != t.npos; i = t.find(u'%', i + 1))
    out += t.substr(i, t.substr(i + 1, 1) == u"l" ? 3 : 2);
  return out;
}

// Every control of the editor has an access key of its own, in either language.
TEST(EditorTexts, EveryControlHasAnAccessKeyOfItsOwn) {
  const EditorText controls[] = {
      EDITOR_FILTER_LABEL,  EDITOR_LINES_LABEL,  EDITOR_TIDY, EDITOR_KEEP_REGION,
      EDITOR_KEEP_LANGUAGE, EDITOR_KEEP_VERSION, EDITOR_DAT,  EDITOR_ACCEPT_SELECTED,
      EDITOR_ACCEPT_ALL,    EDITOR_DISCARD,      EDITOR_SAVE, EDITOR_CLOSE};
  for (const UiStrings* strings : {&UI_STRINGS_ENGLISH, &UI_STRINGS_FRENCH}) {
    // A new set for each language, as keys need to differ only within one.
    std::set<char16_t> keys;
    for (const EditorText text : controls) {
      const char16_t key = access_key(editor_text(*strings, text));
      EXPECT_NE(key, 0) << text;
      // insert reports false when an earlier control already has the key.
      EXPECT_TRUE(keys.insert(key).second) << text;
    }
  }
}

TEST(EditorTexts, BothLanguagesTakeTheSameArguments) {
  for (int i = 0; i < EDITOR_TEXT_COUNT; ++i) {
    const auto which = static_cast<EditorText>(i);
    EXPECT_EQ(conversions(editor_text(UI_STRINGS_ENGLISH, which)),
              conversions(editor_text(UI_STRINGS_FRENCH, which)))
        << i;
    EXPECT_NE(std::u16string(editor_text(UI_STRINGS_FRENCH, which)), u"") << i;
  }
}

}  // namespace
}  // namespace quorbel
