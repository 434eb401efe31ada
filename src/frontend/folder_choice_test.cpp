#include "frontend/folder_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/text_encoding.h"
#include "platform/path.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

// Answers for Windows spellings (backslashes, any letter case) on every
// platform: folders are added in capitals with "/" and looked up the same way.
class WindowsSpellings : public testing::MemoryFileSystem {
 public:
  PathKind path_kind(std::u16string_view path) override {
    last_asked.assign(path);
    std::u16string p(path);
    for (char16_t& c : p) {
      if (c == u'\\') c = u'/';
      c = ascii_upper(c);
    }
    return MemoryFileSystem::path_kind(p);
  }
  std::u16string last_asked;
};

constexpr PathRules WINDOWS{true, true};
constexpr PathRules POSIX{false, false};

std::string show(std::u16string_view text) { return wide_to_utf8(text); }

// What choose_scan_folder finds wrong, and the sub-path when nothing is.
Fault choose(std::u16string_view text, std::u16string_view program, const PathRules& rules,
             FileSystem& fs, std::u16string& subpath) {
  const Result<std::u16string> chosen = choose_scan_folder(text, program, rules, fs);
  if (chosen) subpath = *chosen;
  return chosen.status().fault();
}

TEST(FolderChoice, WindowsSpellingsOfTheChosenFolder) {
  WindowsSpellings fs;
  fs.add_folder(u"C:/TOOLS/Q/ROMS/GAMES");
  fs.add_folder(u"C:/TOOLS/Q2");
  fs.add_folder(u"C:/TOOLS/Q\u00c9");
  fs.add_folder(u"C:/TOOLS/\u00e9/ROMS");
  fs.add_file(u"C:/TOOLS/Q/ROMS/GAME.ROM", "AB");

  struct Case {
    const char16_t* text;
    const char16_t* program;
    Fault verdict;
    const char16_t* subpath;
  };
  const Case cases[] = {
      {u"C:\\tools\\q\\ROMS\\Games\\\\", u"C:\\Tools\\Q", Fault::none, u"ROMS\\Games"},
      {u"C:\\Tools\\Q\\\\ROMS", u"C:\\Tools\\Q", Fault::none, u"ROMS"},
      {u"C:\\Tools\\Q\\ROMS\\/", u"C:\\Tools\\Q", Fault::none, u"ROMS"},
      {u"C:\\Tools\\Q/ROMS", u"C:\\Tools\\Q", Fault::none, u"ROMS"},
      {u"C:\\Tools\\Q/\\ROMS/Games", u"C:\\Tools\\Q", Fault::none, u"ROMS/Games"},
      {u"C:\\Tools\\Q", u"C:\\Tools\\Q", Fault::none, u""},
      {u"c:\\tools\\q\\", u"C:\\Tools\\Q", Fault::none, u""},
      {u"C:\\Tools\\Q2", u"C:\\Tools\\Q", Fault::outside, u""},
      {u"C:\\Tools\\Q\u00c9", u"C:\\Tools\\Q", Fault::outside, u""},
      {u"C:\\Tools", u"C:\\Tools\\Q", Fault::outside, u""},
      {u"C:/Tools/Q/ROMS", u"C:\\Tools\\Q", Fault::outside, u""},  // "/" is not "\"
      {u"C:\\Tools\\\u00e9\\ROMS", u"C:\\Tools\\\u00c9", Fault::outside, u""},
      {u"C:\\Tools\\Q\\ROMS\\game.rom", u"C:\\Tools\\Q", Fault::not_found, u""},
      {u"C:\\Tools\\Q\\NOPE", u"C:\\Tools\\Q", Fault::not_found, u""},
      {u"C:\\Tools\\Q\\ROMS", u"C:", Fault::none, u"Tools\\Q\\ROMS"},  // drive root
  };
  for (const Case& c : cases) {
    std::u16string subpath = u"unchanged";
    EXPECT_EQ(choose(c.text, c.program, WINDOWS, fs, subpath), c.verdict)
        << show(c.text);
    if (c.verdict == Fault::none) {
      EXPECT_EQ(subpath, c.subpath) << show(c.text);
    }
  }
}

TEST(FolderChoice, WithoutFoldingOrBackslashesLetterCaseAndBackslashCount) {
  WindowsSpellings fs;
  fs.add_folder(u"/CARD/Q/ROMS");
  std::u16string subpath;
  EXPECT_EQ(choose(u"/card/q/ROMS/", u"/card/q", POSIX, fs, subpath),
            Fault::none);
  EXPECT_EQ(subpath, u"ROMS");
  EXPECT_EQ(choose(u"/card/Q/ROMS", u"/card/q", POSIX, fs, subpath),
            Fault::outside);
  // A backslash is a plain character there: it neither ends the prefix nor is trimmed.
  EXPECT_EQ(choose(u"/card/q\\ROMS", u"/card/q", POSIX, fs, subpath),
            Fault::outside);
}

TEST(FolderChoice, TrailingSeparatorsGoBeforeTheFolderCheckButALoneOneStays) {
  WindowsSpellings fs;
  std::u16string subpath;
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"C:\\Tools\\Q\\/\\", u"C:\\Tools\\Q"},
      {u"C:\\", u"C:"},
      {u"\\", u"\\"},
      {u"//", u"/"},
  };
  for (const auto& [text, asked] : cases) {
    choose(text, u"C:\\Tools\\Q", WINDOWS, fs, subpath);
    EXPECT_EQ(fs.last_asked, asked) << show(text);
  }
}

// The same checks on real folders with this platform's own rules.
TEST(FolderChoice, RealFoldersWithNativeRules) {
  testing::TempFolder dir;
  dir.make_folder("prog/ROMS/Games");
  dir.make_folder("prog2");
  dir.write("prog/ROMS/game.rom", "AB");
  const std::u16string program = dir.wide("prog");
  const PathRules rules = PathRules::native();

  std::u16string subpath;
  EXPECT_EQ(
      choose(program + u"/ROMS/Games//", program, rules, os_file_system(), subpath),
      Fault::none);
  EXPECT_EQ(subpath, u"ROMS/Games");
  EXPECT_EQ(choose(program, program, rules, os_file_system(), subpath),
            Fault::none);
  EXPECT_EQ(subpath, u"");
  EXPECT_EQ(choose(dir.wide("prog2"), program, rules, os_file_system(), subpath),
            Fault::outside);
  EXPECT_EQ(choose(join_path_w(program, u"ROMS/game.rom"), program, rules,
                               os_file_system(), subpath),
            Fault::not_found);
  EXPECT_EQ(choose(join_path_w(program, u"missing"), program, rules, os_file_system(),
                               subpath),
            Fault::not_found);
  EXPECT_EQ(choose(u"", program, rules, os_file_system(), subpath),
            Fault::not_found);
}

// A root named one folder below the card's own.
TEST(FolderChoice, TheCardAboveARootThatHoldsNone) {
  testing::TempFolder dir;
  dir.write("card/ROMLIST.LCH", "");
  dir.make_folder("card/ROMS/NEW");
  dir.write("card/ROMS/OWN/romList.lch", "");
  dir.make_folder("card/ROMS/WITHROMS/ROMS");
  dir.make_folder("other/ROMS");
  const struct {
    const char* root;
    const char* above;  // null: none
  } cases[] = {
      {"card/ROMS", "card"},
      {"card", nullptr},             // the card itself
      {"card/ROMS/NEW", nullptr},    // the folder above holds no list
      {"card/ROMS/OWN", nullptr},    // a list of its own
      {"card/ROMS/WITHROMS", nullptr},
      {"other/ROMS", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    const std::optional<std::u16string> above = card_above(dir.wide(c.root), os_file_system());
    ASSERT_EQ(above.has_value(), c.above != nullptr);
    if (c.above != nullptr) {
      EXPECT_EQ(*above, dir.wide(c.above));
    }
  }
}

}  // namespace
}  // namespace quorbel
