/*
 * Tests the narrow and the wide formatter on texts that fit, fit exactly or are cut, looking at
 * the returned length, the terminator and the unit past the capacity.
 */
#include "common/bounded_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace quorbel {
namespace {

TEST(FormatBounded, FitsOrIsCutAndAlwaysTerminated) {
  struct Case {
    std::size_t capacity;
    const char* expected;
  };
  // "name=rom 42" is 11 bytes.
  const std::vector<Case> cases = {
      {32, "name=rom 42"}, {12, "name=rom 42"}, {11, "name=rom 4"}, {5, "name"}, {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    std::vector<char> buffer(c.capacity + 1, 'X');  // the byte past the capacity stays untouched
    const std::size_t length =
        format_bounded(buffer.data(), c.capacity, "%s=%s %d", "name", "rom", 42);
    EXPECT_STREQ(buffer.data(), c.expected);
    // The length is that of the text written, unlike snprintf, which returns the length it wanted.
    EXPECT_EQ(length, std::strlen(c.expected));
    EXPECT_EQ(buffer[c.capacity], 'X');
  }
}

TEST(FormatWideBounded, KnowsIntsWideStringsAndPercent) {
  struct Case {
    const char* what;
    std::u16string result;
    std::u16string expected;
  };
  char16_t buffer[64];
  // The calls share one buffer, so each result is copied out before the next call overwrites it.
  const auto format = [&](auto... args) {
    const std::size_t length = format_wide_bounded(buffer, 64, args...);
    EXPECT_EQ(length, std::char_traits<char16_t>::length(buffer));
    return std::u16string(buffer);
  };
  // An unknown directive takes no argument: in "%s %d" the 7 is still there for "%d". A "%" at the
  // end is followed by the terminator and so stands as text.
  const std::vector<Case> cases = {
      {"text only", format(u"Ready."), u"Ready."},
      {"int", format(u"%d ROM(s)", 12), u"12 ROM(s)"},
      {"negative", format(u"%d", -4), u"-4"},
      {"smallest int", format(u"%d", INT_MIN), u"-2147483648"},
      {"wide string", format(u"[%ls]", u"Jeux \u00E9t\u00E9 \U0001F600"),
       u"[Jeux \u00E9t\u00E9 \U0001F600]"},
      {"empty wide string", format(u"<%ls>", u""), u"<>"},
      {"percent", format(u"100%% %d%%", 5), u"100% 5%"},
      {"mixed", format(u"%ls: %d new, %d kept", u"list", 3, 0), u"list: 3 new, 0 kept"},
      {"unknown directive stands as text", format(u"%s %d", 7), u"%s 7"},
      {"lone percent at the end", format(u"50%"), u"50%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, c.expected);
  }
}

TEST(FormatWideBounded, CutsToTheBufferAndTerminates) {
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'X');
  // Capacity 6 leaves room for five units and the terminator, so only the first digit of 12345 is
  // kept.
  EXPECT_EQ(format_wide_bounded(buffer, 6, u"%ls=%d", u"abc", 12345), 5u);
  EXPECT_EQ(std::u16string(buffer), u"abc=1");
  EXPECT_EQ(buffer[6], u'X');

  // A capacity of 1 holds the terminator alone.
  EXPECT_EQ(format_wide_bounded(buffer, 1, u"%d", 7), 0u);
  EXPECT_EQ(buffer[0], u'\0');
}

}  // namespace
}  // namespace quorbel
