#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace quorbel {
namespace {

// What the line wrote to a terminal stand-in.
class Capture {
 public:
  Capture() : file_(std::tmpfile(), &std::fclose) {}
  std::FILE* file() { return file_.get(); }
  std::string text() {
    std::fflush(file_.get());
    std::rewind(file_.get());
    std::string bytes;
    for (int c; (c = std::fgetc(file_.get())) != EOF;) bytes += static_cast<char>(c);
    return bytes;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

TEST(ProgressLine, RewritesInPlaceAndErasesWhatItShowed) {
  Capture terminal;
  {
    ProgressLine line(terminal.file());
    line.show("Analyse... 64");
    line.show("Scan 9");  // shorter: the rest of the old text is blanked
    line.clear();
    line.clear();  // nothing left to erase
  }
  EXPECT_EQ(terminal.text(), "\rAnalyse... 64\rScan 9       \r             \r");
}

TEST(ProgressLine, CountsCharactersNotBytes) {
  Capture terminal;
  {
    ProgressLine line(terminal.file());
    line.show("entr\xC3\xA9" "es");  // 7 characters, 8 bytes
  }  // erased when it goes
  EXPECT_EQ(terminal.text(), "\rentr\xC3\xA9" "es\r       \r");
}

TEST(ProgressLine, WithoutATerminalNothingIsShown) {
  ProgressLine line(nullptr);
  EXPECT_FALSE(line.enabled());
  line.show("x");
  line.clear();
}

}  // namespace
}  // namespace quorbel
