/*
 * Compares join_path_w with a table of expected strings built from the platform's own separator,
 * so the same rows hold whether that is a slash or a backslash.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorbel {
namespace {

TEST(JoinPathW, InsertsExactlyOneSeparator) {
  const std::u16string sep(1, native_separator());
  // A backslash ends a folder only where it is a separator.
  const std::u16string after_backslash = is_path_separator(u'\\') ? u"" : sep;
  struct Case {
    std::u16string folder;
    std::u16string name;
    std::u16string expected;
  };
  // "/" must count as a separator whatever the native one is; an empty name still leaves "card"
  // with a trailing separator, and the emoji's surrogate pair must pass through whole.
  const std::vector<Case> cases = {
      {u"C:/card", u"ROMS", u"C:/card" + sep + u"ROMS"},
      {u"/card/ROMS", u"*", u"/card/ROMS" + sep + u"*"},
      {u"/card/", u"*", u"/card/*"},
      {u"C:\\card\\", u"*", u"C:\\card\\" + after_backslash + u"*"},
      {u"", u"game.rom", u"game.rom"},
      {u"", u"", u""},
      {u"card", u"", u"card" + sep},
      {u"Jeux \u00E9t\u00E9", u"\U0001F600.rom", u"Jeux \u00E9t\u00E9" + sep + u"\U0001F600.rom"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_path_w(c.folder, c.name), c.expected);
  }
}

}  // namespace
}  // namespace quorbel
