#include "common/visible_text.h"

#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quorbel {
namespace {

// What a log line or a list's field (Windows-1252) shows, in UTF-8.
std::string shown_of(const std::string& bytes) {
  return wide_to_utf8(visible_text(cp1252_to_wide(bytes)));
}

TEST(VisibleText, ShowsControlBytesAsEscapes) {
  const struct {
    std::string bytes;  // Windows-1252
    std::string shown;  // UTF-8
  } cases[] = {
      {"Zap", "Zap"},
      {"\xC9lite \x80", "\xC3\x89lite \xE2\x82\xAC"},
      {"\x1B[31mRed\x1B[0m", "\\x1b[31mRed\\x1b[0m"},
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {std::string("\x00\x01\x1F\x7F", 4), "\\x00\\x01\\x1f\\x7f"},
      // The bytes that Windows-1252 leaves unassigned would be C1 controls.
      {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8d\\x8f\\x90\\x9d"},
      // A backslash stays single unless it would read as the start of an escape.
      {"ROMS\\SUB\\GAME.ROM", "ROMS\\SUB\\GAME.ROM"},
      {"end\\", "end\\"},
      {"\\X1B", "\\X1B"},
      {"\\x1b", "\\\\x1b"},
      {"\\n\\t\\r", "\\\\n\\\\t\\\\r"},
      {"a\\\\b", "a\\\\\\b"},
      {"\\\x1B", "\\\\\\x1b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(shown_of(c.bytes), c.shown);
  }
}

// A log line keeps its backslashes as they are unless it holds a control,
// which only a crafted name brings.
TEST(VisibleText, ALineWithoutControlsStaysAsItIs) {
  const struct {
    std::u16string line;
    std::u16string shown;
  } cases[] = {
      {u"cannot write C:\\new\\romList.lch", u"cannot write C:\\new\\romList.lch"},
      {u"removed from list: ROMS\\x1b", u"removed from list: ROMS\\x1b"},
      {u"removed from list: ROMS\\\x1b[2J\r\nX.ROM",
       u"removed from list: ROMS\\\\\\x1b[2J\\r\\nX.ROM"},
      {u"\x85 and \x9F", u"\\x85 and \\x9f"},
  };
  for (const auto& c : cases) EXPECT_EQ(visible_line(c.line), c.shown);
}

// No two byte strings are shown alike, and nothing shown is a control:
// every string of up to four bytes from the characters that escapes are
// made of, and the controls they stand for.
TEST(VisibleText, IsUnambiguousAndFreeOfControls) {
  const std::string alphabet = std::string("\\xntr1bA\x1B\n\t\r\x7F\x81\x9D", 15) + '\0';
  std::map<std::string, std::string> seen;
  std::string bytes;
  const auto visit = [&](auto& self, std::size_t length) -> void {
    if (bytes.size() == length) {
      const std::string shown = shown_of(bytes);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        ASSERT_TRUE(c >= 0x20 && c != 0x7F) << shown;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        ASSERT_FALSE(c == 0xC2 && i + 1 < shown.size() &&
                     static_cast<unsigned char>(shown[i + 1]) <= 0x9F)
            << shown;
      }
      const auto [at, added] = seen.emplace(shown, bytes);
      ASSERT_TRUE(added) << "shown alike: " << shown;
      return;
    }
    for (char c : alphabet) {
      bytes.push_back(c);
      self(self, length);
      bytes.pop_back();
    }
  };
  for (std::size_t length = 0; length <= 4; ++length) visit(visit, length);
  EXPECT_EQ(seen.size(), 1u + 16u + 16u * 16u + 16u * 16u * 16u + 16u * 16u * 16u * 16u);
}

}  // namespace
}  // namespace quorbel
