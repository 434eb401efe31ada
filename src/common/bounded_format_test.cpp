/*
 * Exercises the narrow and wide bounded formatters at capacities just above, at and below the
 * length of the text, where an off-by-one would show. The later tests go through log_printf, which
 * formats with vformat_bounded and then cuts the line itself. They gather lines in one shared
 * record, so each of them clears it before logging.
 */
#include "common/bounded_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/log.h"

namespace quorbel {
namespace {

TEST(FormatBounded, FitsOrIsCutAndAlwaysTerminated) {
  // Capacity 12 is the smallest that holds the 11 bytes and the NUL. At 11 the final "2" gives way
  // to the terminator, and at 1 only the terminator is left.
  struct Case {
    std::size_t capacity;
    const char* expected;
  };
  // "name=rom 42" is 11 bytes.
  const std::vector<Case> cases = {{32, "name=rom 42"}, {12, "name=rom 42"}, {11, "name=rom 4"},
                                   {5, "name"},         {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    std::vector<char> buffer(c.capacity + 1, 'X');  // the byte past the capacity stays untouched
    const std::size_t length = format_bounded(buffer.data(), c.capacity, "%s=%s %d", "name", "rom", 42);
    EXPECT_STREQ(buffer.data(), c.expected);
    // The result is the length stored, not the length wanted as with snprintf: at capacity 5
    // vsnprintf reports 11 and the function returns 4.
    EXPECT_EQ(length, std::strlen(c.expected));
    EXPECT_EQ(buffer[c.capacity], 'X');
  }
}

TEST(AppendBounded, AppendsWhatFitsAndTerminates) {
  // Seven characters in 12 bytes leave room for four more before the NUL. "\A" takes two of them,
  // "BCDEF" is cut to "BC", and "more" finds no room, so the length stays at 11.
  char path[12] = "C:\\ROMS";
  EXPECT_EQ(append_bounded(path, "\\A"), 9u);
  EXPECT_STREQ(path, "C:\\ROMS\\A");
  EXPECT_EQ(append_bounded(path, "BCDEF"), 11u);
  EXPECT_STREQ(path, "C:\\ROMS\\ABC");
  EXPECT_EQ(append_bounded(path, "more"), 11u);
  EXPECT_STREQ(path, "C:\\ROMS\\ABC");

  char empty[4] = "";
  // A default string_view has a null data pointer; with a count of 0 the memcpy is skipped. The
  // array is passed with its size here, while the calls above let the template deduce it.
  EXPECT_EQ(append_bounded(empty, sizeof empty, std::string_view()), 0u);
  EXPECT_STREQ(empty, "");

  // A buffer that lost its terminator is closed at its last byte, not overrun.
  char full[4] = {'a', 'b', 'c', 'd'};
  // strnlen finds no NUL and returns 4, the capacity. The length is then taken as 3, which leaves
  // no room for "e", and the NUL replaces "d".
  EXPECT_EQ(append_bounded(full, "e"), 3u);
  EXPECT_STREQ(full, "abc");
}

TEST(FormatWideBounded, KnowsIntsWideStringsAndPercent) {
  struct Case {
    const char* what;
    std::u16string result;
    std::u16string expected;
  };
  char16_t buffer[64];
  // Each call overwrites the same buffer, so the text is returned as a string of its own; the
  // results in the table would otherwise all show the last call.
  const auto format = [&](auto... args) {
    const std::size_t length = format_wide_bounded(buffer, 64, args...);
    EXPECT_EQ(length, std::char_traits<char16_t>::length(buffer));
    return std::u16string(buffer);
  };
  // An unknown directive takes no argument: in "%s %d" the "%s" passes through as text and 7 is
  // still there for "%d". INT_MIN gives the longest "%d" text, 11 characters.
  const std::vector<Case> cases = {
      {"text only", format(u"Ready."), u"Ready."},
      {"int", format(u"%d ROM(s)", 12), u"12 ROM(s)"},
      {"negative", format(u"%d", -4), u"-4"},
      {"smallest int", format(u"%d", INT_MIN), u"-2147483648"},
      {"wide string", format(u"[%ls]", u"Jeux \u00E9t\u00E9 \U0001F600"), u"[Jeux \u00E9t\u00E9 \U0001F600]"},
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
  // Capacity 6 leaves five units for text: "abc=" takes four and the first digit the fifth. The
  // terminator goes to index 5, so the X at index 6 shows that nothing was written past the
  // capacity.
  EXPECT_EQ(format_wide_bounded(buffer, 6, u"%ls=%d", u"abc", 12345), 5u);
  EXPECT_EQ(std::u16string(buffer), u"abc=1");
  EXPECT_EQ(buffer[6], u'X');

  EXPECT_EQ(format_wide_bounded(buffer, 1, u"%d", 7), 0u);
  EXPECT_EQ(buffer[0], u'\0');
}

// The vectors run in parallel: the same index in each belongs to the same line.
struct Captured {
  std::vector<std::string> lines;
  std::vector<int> users;
  std::vector<LogKind> kinds;
  std::vector<std::string> paths;
  std::vector<std::string> reasons;
};
Captured captured;

int capture_line(const LogLine& line, int user) {
  captured.lines.emplace_back(line.text);
  captured.users.push_back(user);
  captured.kinds.push_back(line.kind);
  captured.paths.emplace_back(line.path);
  captured.reasons.emplace_back(line.reason);
  return 0;
}

TEST(LogPrintf, FormatsAndHandsTheLineToTheSinkWithItsSubject) {
  captured = {};
  log_printf({capture_line, 7}, {LogKind::removed, "GAME.ROM", "gone"},
             "removed from list: %s (%u KiB, %c, %d)", "GAME.ROM", 16u, 'G', -1);
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_EQ(captured.lines[0], "removed from list: GAME.ROM (16 KiB, G, -1)");
  EXPECT_EQ(captured.users[0], 7);
  EXPECT_EQ(captured.kinds[0], LogKind::removed);
  EXPECT_EQ(captured.paths[0], "GAME.ROM");
  EXPECT_EQ(captured.reasons[0], "gone");
}

TEST(LogKindName, EveryKindHasItsOwnName) {
  std::set<std::string_view> names;
  for (int k = 0; k <= static_cast<int>(LogKind::nothing_written); ++k) {
    const std::string_view name = log_kind_name(static_cast<LogKind>(k));
    EXPECT_NE(name, "unknown");
    // insert reports false for a name already in the set, which catches two kinds sharing one
    // name.
    EXPECT_TRUE(names.insert(name).second) << name;
  }
}

TEST(LogPrintf, LongLinesReachTheSinkCutTo1399Bytes) {
  struct Case {
    std::size_t length;
    std::size_t delivered;
  };
  for (const Case& c : {Case{1398, 1398}, Case{1399, 1399}, Case{1400, 1399}, Case{5000, 1399}}) {
    SCOPED_TRACE(c.length);
    captured = {};
    std::string text(c.length, 'x');
    // A distinct first byte shows that the line is cut at its end and not at its start.
    text[0] = 'a';
    log_printf({capture_line, 0}, {LogKind::warning}, "%s", text.c_str());
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0], text.substr(0, c.delivered));
  }
}

TEST(LogPrintf, NullCallbackDropsTheLine) {
  captured = {};
  log_printf(LogSink{}, {LogKind::cannot_write}, "cannot write %s", std::string(3000, 'p').c_str());
  EXPECT_TRUE(captured.lines.empty());
}

}  // namespace
}  // namespace quorbel
