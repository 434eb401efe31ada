#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include "support/captured_stream.h"

namespace quorbel {
namespace {

using std::chrono::milliseconds;

// What the line wrote to a terminal stand-in.
using Capture = testing::CapturedStream;

const ProgressLine::Clock::time_point START{};

TEST(ProgressLine, RewritesInPlaceAndErasesWhatItShowed) {
  Capture terminal;
  {
    ProgressLine line(terminal.file(), 80);
    line.show("Analyse... 64", START);
    line.show("Scan 9", START + milliseconds(100));  // shorter: the rest of the old text is blanked
    line.clear();
    line.clear();  // nothing left to erase
  }
  EXPECT_EQ(terminal.text(), "\rAnalyse... 64\rScan 9       \r             \r");
}

TEST(ProgressLine, CountsCharactersNotBytes) {
  Capture terminal;
  {
    ProgressLine line(terminal.file(), 80);
    line.show(
        "entr\xC3\xA9"
        "es",
        START);  // 7 characters, 8 bytes
  }              // erased when it goes
  EXPECT_EQ(terminal.text(),
            "\rentr\xC3\xA9"
            "es\r       \r");
}

TEST(ProgressLine, IsCutToOneColumnLessThanTheTerminal) {
  struct Case {
    int columns;
    const char* text;
    const char* shown;
    std::size_t shown_columns;
  };
  const Case cases[] = {
      {6, "Scanning", "Scann", 5},
      {9, "Scanning", "Scanning", 8},
      {8, "Scanning", "Scannin", 7},
      {0, "Scanning", "Scanning", 8},  // unknown width: 80 columns
      {5,
       "entr\xC3\xA9"
       "es",
       "entr", 4},  // the cut falls before a character
      {6,
       "entr\xC3\xA9"
       "es",
       "entr\xC3\xA9", 5},      // and keeps it whole
      {1, "Scanning", "S", 1},  // never nothing at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    Capture terminal;
    ProgressLine(terminal.file(), c.columns).show(c.text, START);
    const std::string shown = c.shown;
    EXPECT_EQ(terminal.text(), "\r" + shown + "\r" + std::string(c.shown_columns, ' ') + "\r");
  }
}

TEST(ProgressLine, RedrawsAtMostTenTimesASecond) {
  Capture terminal;
  ProgressLine line(terminal.file(), 80);
  line.show("1", START);
  line.show("2", START + milliseconds(99));  // too soon: skipped
  line.show("3", START + milliseconds(100));
  line.show("4", START + milliseconds(150));  // too soon after 3
  line.clear();
  line.show("5", START + milliseconds(160));  // the first show after a clear is drawn
  EXPECT_EQ(terminal.text(), "\r1\r3\r \r\r5");
}

TEST(ProgressLine, WithoutATerminalNothingIsShown) {
  ProgressLine line(nullptr, 80);
  EXPECT_FALSE(line.enabled());
  line.show("x", START);
  line.clear();
}

}  // namespace
}  // namespace quorbel
