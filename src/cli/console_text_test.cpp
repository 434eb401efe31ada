#include "cli/console_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel {
namespace {

// Printable ASCII is shown unconverted, and every other line as visible_line
// has it: the two ways agree at their border.
TEST(ConsoleText, ALineIsShownWithEveryControlAsAnEscape) {
  const struct {
    std::string line;   // UTF-8, or bytes that are no UTF-8
    std::string shown;  // UTF-8
  } cases[] = {
      {"changed: ROMS\\GAME.ROM: \"Game\" -> \"Game (USA)\"",
       "changed: ROMS\\GAME.ROM: \"Game\" -> \"Game (USA)\""},
      {"removed from list: ROMS\\x1b", "removed from list: ROMS\\x1b"},
      {" ~", " ~"},
      {"", ""},
      {"a\x7F", "a\\x7f"},
      {"a\x1F", "a\\x1f"},
      {"ROMS\\\x1B[2J", "ROMS\\\\\\x1b[2J"},
      {"a\tb", "a\\tb"},
      {"\xC3\x89lite (\xC3\xA9"
       "dit\xC3\xA9)",
       "\xC3\x89lite (\xC3\xA9"
       "dit\xC3\xA9)"},
      {"a\xC2\x85", "a\\x85"},
      {"a\x9B", "a\\x9b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(visible_utf8(c.line), c.shown);
    std::string text = "before\n";
    add_line(text, c.line);
    EXPECT_EQ(text, "before\n" + c.shown + "\n");
  }
}

}  // namespace
}  // namespace quorbel
