/*
 * Runs join_path over a table of folders and names, with the expected paths built from the
 * platform's own separator so that one table serves every platform.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorbel {
namespace {

TEST(JoinPath, InsertsExactlyOneSeparator) {
  const std::string sep(1, native_separator());
  // A backslash ends a folder only where it is a separator.
  const std::string after_backslash = is_path_separator('\\') ? "" : sep;
  struct Case {
    std::string folder;
    std::string name;
    std::string expected;
  };
  // An empty folder adds no separator, which would turn "game.rom" into a path from the root; an
  // empty name still gets one after "card".
  const std::vector<Case> cases = {
      {"C:/card", "ROMS", "C:/card" + sep + "ROMS"},
      {"/card/ROMS", "*", "/card/ROMS" + sep + "*"},
      {"/card/", "*", "/card/*"},
      {"C:\\card\\", "*", "C:\\card\\" + after_backslash + "*"},
      {"", "game.rom", "game.rom"},
      {"", "", ""},
      {"card", "", "card" + sep},
      {"Jeux \u00E9t\u00E9", "\U0001F600.rom", "Jeux \u00E9t\u00E9" + sep + "\U0001F600.rom"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_path(c.folder, c.name), c.expected);
  }
}

}  // namespace
}  // namespace quorbel
