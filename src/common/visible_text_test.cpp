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

// Each class of control, as a log line in UTF-8 brings it, and its
// neighbours, which stay as they are.
TEST(VisibleText, ShowsEveryClassOfControlInALogLine) {
  const struct {
    const char* what;
    std::string line;   // UTF-8, or bytes that are no UTF-8
    std::string shown;  // UTF-8
  } cases[] = {
      {"C0", "a\x01\x1b[2Jb\n", "a\\x01\\x1b[2Jb\\n"},
      {"DEL", "a\x7F", "a\\x7f"},
      {"C1 as UTF-8",
       "a\xC2\x85\xC2\x9B"
       "31m",
       "a\\x85\\x9b31m"},
      {"C1 as a byte that is no UTF-8",
       "a\x9B"
       "31m\x80\x9F",
       "a\\x9b31m\\x80\\x9f"},
      {"right-to-left override", "ROMS\\\xE2\x80\xAEmor.exe", "ROMS\\\\\\u202emor.exe"},
      {"embeddings and pop", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
       "\\u202a\\u202b\\u202c\\u202d"},
      {"isolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
       "\\u2066\\u2067\\u2068\\u2069"},
      {"marks", "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200e\\u200f\\u061c"},
      {"a backslash before u, once a line is escaped", "C:\\users\x1b", "C:\\\\users\\x1b"},
      // U+00A0, U+061B, U+200D, U+2029, U+202F, U+2065, U+206A, a byte 0xA0
      // that is no UTF-8, and a line without controls, backslashes as they are.
      {"neighbours",
       "\xC2\xA0\xD8\x9B\xE2\x80\x8D\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5"
       "\xE2\x81\xAA\xA0 C:\\users",
       "\xC2\xA0\xD8\x9B\xE2\x80\x8D\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xA0 "
       "C:\\users"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wide_to_utf8(visible_line(utf8_to_wide(c.line))), c.shown);
  }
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

// The same for UTF-16 texts with bidi controls, whose escapes begin with \u:
// every text of up to five units from the characters of their escapes and
// the controls, shown only with printable ASCII.
TEST(VisibleText, IsUnambiguousWithBidiControls) {
  const std::u16string alphabet = u"\\ux2e0\u202E\u200E\u0085\n";
  std::map<std::u16string, std::u16string> seen;
  std::u16string text;
  const auto visit = [&](auto& self, std::size_t length) -> void {
    if (text.size() == length) {
      const std::u16string shown = visible_text(text);
      for (const char16_t c : shown) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << wide_to_utf8(shown);
      ASSERT_TRUE(seen.emplace(shown, text).second) << "shown alike: " << wide_to_utf8(shown);
      return;
    }
    for (const char16_t c : alphabet) {
      text.push_back(c);
      self(self, length);
      text.pop_back();
    }
  };
  for (std::size_t length = 0; length <= 5; ++length) visit(visit, length);
  EXPECT_EQ(seen.size(), 111111u);
}

// A line that shows as it is is exactly what visible_line gives back; every
// other one goes through it. Each class of character at the border of the
// controls, in each length of UTF-8.
TEST(VisibleText, ALineShowsAsItIsExactlyWhereVisibleLineKeepsIt) {
  const struct {
    const char* what;
    std::string line;
    bool as_it_is;
  } cases[] = {
      {"printable ASCII", "changed: ROMS\\GAME.ROM: \"A\" -> \"B ~\"", true},
      {"empty", "", true},
      {"a backslash and x", "ROMS\\x1b", true},
      {"C0", "a\x1F", false},
      {"DEL", "a\x7F", false},
      {"accents",
       "\xC3\x89lite (\xC3\xA9"
       "dit\xC3\xA9)",
       true},
      {"U+00A0, after the C1 controls", "a\xC2\xA0", true},
      {"C1 as UTF-8", "a\xC2\x9F", false},
      {"U+061C", "\xD8\x9C", false},
      {"U+061B beside it", "\xD8\x9B", true},
      {"U+200E", "\xE2\x80\x8E", false},
      {"U+2010 beside it", "\xE2\x80\x90", true},
      {"U+202E", "\xE2\x80\xAE", false},
      {"U+2069", "\xE2\x81\xA9", false},
      {"the euro sign", "\xE2\x82\xAC", true},
      {"U+10000", "\xF0\x90\x80\x80", true},
      {"U+10080, whose low unit is U+DC80", "\xF0\x90\x82\x80", false},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"a byte that is no UTF-8", "a\xA0", false},
      {"an overlong form", "\xC0\xAF", false},
      {"an encoded surrogate", "\xED\xA0\x80", false},
      {"a cut character", "a\xE2\x82", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shows_as_it_is(c.line), c.as_it_is);
    if (c.as_it_is) {
      EXPECT_EQ(wide_to_utf8(visible_line(utf8_to_wide(c.line))), c.line);
    }
  }
}

}  // namespace
}  // namespace quorbel
