/*
 * Checks log_printf and log_kind_name through a collector that keeps the lines and subjects its
 * sink receives. The tests follow a line from its format and subject to the sink, then press on
 * the cut with lengths and multi-byte characters around 1399 bytes. The last ones cover lines that
 * must not arrive, because the sink refuses their kind or is empty.
 */
#include "common/log.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/collected_log.h"

namespace quorbel {
namespace {

using testing::CollectedLog;

TEST(LogPrintf, FormatsAndHandsTheLineToTheSinkWithItsSubject) {
  CollectedLog log;  // the sink's context: the line reaches this collector
  log_printf(log.sink(), {LogKind::removed, "GAME.ROM", "gone"},
             "removed from list: %s (%u KiB, %c, %d)", "GAME.ROM", 16u, 'G', -1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "removed from list: GAME.ROM (16 KiB, G, -1)");
  EXPECT_EQ(log.subjects[0].kind, LogKind::removed);
  EXPECT_EQ(log.subjects[0].path, "GAME.ROM");
  EXPECT_EQ(log.subjects[0].reason, "gone");
}

TEST(LogKindName, EveryKindHasItsOwnName) {
  std::set<std::string_view> names;
  // Relies on the kinds counting up from 0 without gaps and on not_told_apart being the last. A
  // kind added after it is not checked until this bound moves.
  for (int k = 0; k <= static_cast<int>(LogKind::not_told_apart); ++k) {
    const std::string_view name = log_kind_name(static_cast<LogKind>(k));
    EXPECT_NE(name, "unknown");
    // insert reports false for a name already in the set, so two kinds sharing a name fail here.
    EXPECT_TRUE(names.insert(name).second) << name;
  }
}

TEST(LogPrintf, LongLinesReachTheSinkCutTo1399Bytes) {
  struct Case {
    std::size_t length;
    std::size_t delivered;
  };
  // The lengths lie on both sides of the limit: 1399 passes whole, 1400 is the first to lose a
  // byte.
  for (const Case& c : {Case{1398, 1398}, Case{1399, 1399}, Case{1400, 1399}, Case{5000, 1399}}) {
    SCOPED_TRACE(c.length);
    CollectedLog log;
    std::string text(c.length, 'x');
    // A first byte unlike the rest shows that the line is cut at its end and not at its start.
    text[0] = 'a';
    log_printf(log.sink(), {LogKind::warning}, "%s", text.c_str());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], text.substr(0, c.delivered));
  }
}

// A cut that would split a character of a UTF-8 name ends before it.
TEST(LogPrintf, ACutNeverSplitsACharacter) {
  struct Case {
    std::size_t ascii_before;  // bytes before the character
    std::string character;
    std::size_t delivered;
  };
  const std::string e_acute = "\xC3\xA9";
  const std::string hiragana = "\xE3\x81\xBC";
  const std::string emoji = "\xF0\x9F\x8E\xAE";
  // A character stays when its last byte is within the first 1399: two bytes after 1397 end
  // exactly there, while after 1398 they would need 1400, so 1398 are delivered. The three- and
  // four-byte cases move the cut to each place inside the character.
  for (const Case& c :
       {Case{1397, e_acute, 1399}, Case{1398, e_acute, 1398}, Case{1396, hiragana, 1399},
        Case{1397, hiragana, 1397}, Case{1398, hiragana, 1398}, Case{1396, emoji, 1396},
        Case{1395, emoji, 1399}}) {
    SCOPED_TRACE(c.ascii_before);
    CollectedLog log;
    // The tail makes each text longer than 1399 bytes, so the cut is at work even where the
    // character fits.
    const std::string text = std::string(c.ascii_before, 'x') + c.character + "tail";
    log_printf(log.sink(), {LogKind::rejected}, "%s", text.c_str());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], text.substr(0, c.delivered));
  }
}

TEST(LogPrintf, ASinkGetsOnlyTheKindsItWants) {
  CollectedLog log;
  std::vector<LogKind> asked;
  const LogSink warnings(log.sink(), [&](LogKind kind) {
    asked.push_back(kind);
    return kind == LogKind::warning;
  });
  log_printf(warnings, {LogKind::rejected}, "rejected: %s", "A.ROM");
  log_printf(warnings, {LogKind::warning, "A"}, "section %s is full", "A");
  EXPECT_EQ(log.lines, std::vector<std::string>{"section A is full"});
  // The refused kind was asked about too, and each call asked once.
  EXPECT_EQ(asked, (std::vector<LogKind>{LogKind::rejected, LogKind::warning}));
  // A copy keeps its choice.
  const LogSink copy = warnings;
  // The copied filter still refers to the same `asked`, which therefore has to outlive both sinks.
  log_printf(copy, {LogKind::rejected}, "rejected: %s", "B.ROM");
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(LogPrintf, NullCallbackDropsTheLine) {
  CollectedLog log;
  // A default LogSink wants no kind, so the call returns before the 3000-byte argument is
  // formatted.
  log_printf(LogSink{}, {LogKind::cannot_write}, "cannot write %s", std::string(3000, 'p').c_str());
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace quorbel
