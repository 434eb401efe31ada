#include "window/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbel {
namespace {

std::string narrow(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

TEST(CommandTail, SkipsTheProgramTokenAndTheBlanksAfterIt) {
  struct Case {
    const char16_t* line;
    const char16_t* tail;
  };
  const Case cases[] = {
      {u"\"C:\\Program Files\\Q\\quorbel.exe\"  /go", u"/go"},
      {u"C:\\q\\quorbel.exe\t/go", u"/go"},
      {u"quorbel.exe", u""},
      {u"quorbel.exe   ", u""},
      {u"", u""},
      {u"\"C:\\a b\\q.exe\"x y", u"y"},  // the token goes on after the closing quote
      {u"\"C:\\a b\\q.exe", u""},        // an unclosed quote takes the rest
      {u"q.exe \x01\x1f /go a", u"/go a"},
      {u"q.exe\x7f /go", u"/go"},  // U+007F is part of the token
      {u"q.exe /go  ", u"/go  "},  // blanks at the end stay
      {u"  /go", u"/go"},          // an empty first token
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(command_tail(c.line)), std::u16string(c.tail)) << narrow(c.line);
  }
}

TEST(CommandTail, NullCommandLineGivesAnEmptyTail) {
  ASSERT_NE(command_tail(nullptr), nullptr);
  EXPECT_EQ(*command_tail(nullptr), u'\0');
}

TEST(CommandTail, OnlyGoIsUnderstoodAndAnythingElseIsNamed) {
  struct Case {
    const char16_t* line;
    bool unattended;
    const char16_t* unknown;
  };
  const Case cases[] = {
      {u"q.exe", false, u""},
      {u"q.exe /go", true, u""},
      {u"q.exe  /go\t/go ", true, u""},
      {u"q.exe \"/go\"", true, u""},               // quoted as a shell may quote it
      {u"C:\\x/go\\q.exe", false, u""},            // only in the program path
      {u"\"C:\\a /go b\\q.exe\" /go", true, u""},  // the quoted path is one token
      {u"q.exe /go /nonsense", true, u"/nonsense"},
      {u"q.exe -go", false, u"-go"},
      {u"q.exe /gone", false, u"/gone"},  // inside a longer word: not the switch
      {u"q.exe x/go", false, u"x/go"},
      {u"q.exe /GO", false, u"/GO"},
      {u"q.exe -x /go", true, u"-x"},
      {u"q.exe \"a b\" c", false, u"a b"},  // the first unknown one, without its quotes
      {u"q.exe \"\"", false, u"\"\""},      // an empty argument shows as typed
  };
  for (const Case& c : cases) {
    const TailRequest request = read_command_tail(command_tail(c.line));
    EXPECT_EQ(request.unattended, c.unattended) << narrow(c.line);
    EXPECT_EQ(request.unknown, std::u16string(c.unknown)) << narrow(c.line);
  }
  EXPECT_FALSE(read_command_tail(nullptr).unattended);
}

// "/dat" takes the argument after it whatever it reads, so that a DAT file
// may be named "/go"; the exact token only, as "/go" is.
TEST(CommandTail, DatTakesTheFileAfterIt) {
  struct Case {
    const char16_t* line;
    bool unattended;
    std::vector<std::u16string> dat_files;
    const char16_t* unknown;
    bool dat_without_file;
  };
  const Case cases[] = {
      {u"q.exe /dat a.dat /go", true, {u"a.dat"}, u"", false},
      {u"q.exe /go /dat \"C:\\My DATs\\b.xml\" /dat a.dat",
       true,
       {u"C:\\My DATs\\b.xml", u"a.dat"},
       u"",
       false},
      {u"q.exe /dat /go", false, {u"/go"}, u"", false},
      {u"q.exe /dat a.dat", false, {u"a.dat"}, u"", false},
      {u"q.exe /go /dat", true, {}, u"", true},
      {u"q.exe /dat \"\" /go", true, {}, u"", true},
      {u"q.exe /DAT a.dat", false, {}, u"/DAT", false},
      {u"q.exe /data a.dat", false, {}, u"/data", false},
  };
  for (const Case& c : cases) {
    const TailRequest request = read_command_tail(command_tail(c.line));
    EXPECT_EQ(request.unattended, c.unattended) << narrow(c.line);
    EXPECT_EQ(request.dat_files, c.dat_files) << narrow(c.line);
    EXPECT_EQ(request.unknown, std::u16string(c.unknown)) << narrow(c.line);
    EXPECT_EQ(request.dat_without_file, c.dat_without_file) << narrow(c.line);
  }
}

}  // namespace
}  // namespace quorbel
