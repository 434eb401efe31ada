/*
 * Tests the folder checks twice over: on a file system in memory, where Windows and POSIX spelling
 * rules can both be tried on any platform, and on real temporary folders with the native rules.
 * The helper choose reduces a result to its Fault and passes the sub-path out on the side. The
 * last test builds a small tree of cards to see when the folder above is offered.
 */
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
  // Keeps the path as it was asked, then looks it up in capitals with "/". Only this lookup is
  // translated; the other calls go to the base class with the path unchanged.
  PathKind path_kind(std::string_view path) override {
    last_asked.assign(path);
    std::string p(path);
    for (char& c : p) {
      if (c == '\\') c = '/';
      c = ascii_upper(c);
    }
    return MemoryFileSystem::path_kind(p);
  }
  std::string last_asked;
};

constexpr PathRules WINDOWS{true, true};
constexpr PathRules POSIX{false, false};

std::string show(std::string_view text) { return std::string(text); }

// What choose_scan_folder finds wrong, and the sub-path when nothing is.
Fault choose(std::string_view text, std::string_view program, const PathRules& rules,
             FileSystem& fs, std::string& subpath) {
  const Result<std::string> chosen = choose_scan_folder(text, program, rules, fs);
  // On a failure subpath keeps its old value, so callers compare it only when the fault is none.
  if (chosen) subpath = *chosen;
  return chosen.status().fault();
}

// The fake finds a folder under either separator and any case of A to Z, so an outside verdict
// here comes from comparing the text, not from a folder that was not found.
TEST(FolderChoice, WindowsSpellingsOfTheChosenFolder) {
  WindowsSpellings fs;
  fs.add_folder("C:/TOOLS/Q/ROMS/GAMES");
  fs.add_folder("C:/TOOLS/Q2");
  fs.add_folder("C:/TOOLS/Q\u00c9");
  fs.add_folder("C:/TOOLS/\u00e9/ROMS");
  fs.add_file("C:/TOOLS/Q/ROMS/GAME.ROM", "AB");

  struct Case {
    const char* text;
    const char* program;
    Fault verdict;
    const char* subpath;
  };
  // Sub-paths keep the case and inner separators that were typed. The letters é and É differ
  // because only A to Z are folded. The file game.rom lies inside the program folder but is
  // not_found, since the folder check comes first. The drive root is given as "C:", so the next
  // character of the text is the separator that the prefix test wants.
  const Case cases[] = {
      {"C:\\tools\\q\\ROMS\\Games\\\\", "C:\\Tools\\Q", Fault::none, "ROMS\\Games"},
      {"C:\\Tools\\Q\\\\ROMS", "C:\\Tools\\Q", Fault::none, "ROMS"},
      {"C:\\Tools\\Q\\ROMS\\/", "C:\\Tools\\Q", Fault::none, "ROMS"},
      {"C:\\Tools\\Q/ROMS", "C:\\Tools\\Q", Fault::none, "ROMS"},
      {"C:\\Tools\\Q/\\ROMS/Games", "C:\\Tools\\Q", Fault::none, "ROMS/Games"},
      {"C:\\Tools\\Q", "C:\\Tools\\Q", Fault::none, ""},
      {"c:\\tools\\q\\", "C:\\Tools\\Q", Fault::none, ""},
      {"C:\\Tools\\Q2", "C:\\Tools\\Q", Fault::outside, ""},
      {"C:\\Tools\\Q\u00c9", "C:\\Tools\\Q", Fault::outside, ""},
      {"C:\\Tools", "C:\\Tools\\Q", Fault::outside, ""},
      {"C:/Tools/Q/ROMS", "C:\\Tools\\Q", Fault::outside, ""},  // "/" is not "\"
      {"C:\\Tools\\\u00e9\\ROMS", "C:\\Tools\\\u00c9", Fault::outside, ""},
      {"C:\\Tools\\Q\\ROMS\\game.rom", "C:\\Tools\\Q", Fault::not_found, ""},
      {"C:\\Tools\\Q\\NOPE", "C:\\Tools\\Q", Fault::not_found, ""},
      {"C:\\Tools\\Q\\ROMS", "C:", Fault::none, "Tools\\Q\\ROMS"},  // drive root
  };
  for (const Case& c : cases) {
    // A start value other than "" shows that the empty sub-path of the program folder was really
    // assigned.
    std::string subpath = "unchanged";
    EXPECT_EQ(choose(c.text, c.program, WINDOWS, fs, subpath), c.verdict) << show(c.text);
    if (c.verdict == Fault::none) {
      EXPECT_EQ(subpath, c.subpath) << show(c.text);
    }
  }
}

TEST(FolderChoice, WithoutFoldingOrBackslashesLetterCaseAndBackslashCount) {
  WindowsSpellings fs;
  fs.add_folder("/CARD/Q/ROMS");
  std::string subpath;
  EXPECT_EQ(choose("/card/q/ROMS/", "/card/q", POSIX, fs, subpath), Fault::none);
  EXPECT_EQ(subpath, "ROMS");
  // The fake would find this folder in any case, so the verdict rests on "Q" and "q" being
  // different without folding.
  EXPECT_EQ(choose("/card/Q/ROMS", "/card/q", POSIX, fs, subpath), Fault::outside);
  // A backslash is a plain character there: it neither ends the prefix nor is trimmed.
  EXPECT_EQ(choose("/card/q\\ROMS", "/card/q", POSIX, fs, subpath), Fault::outside);
}

TEST(FolderChoice, TrailingSeparatorsGoBeforeTheFolderCheckButALoneOneStays) {
  // No folder is added, so each choice fails; what counts is the text that reached path_kind.
  WindowsSpellings fs;
  std::string subpath;
  // "C:\" shrinks to "C:" because trimming stops at the colon, while "//" stops at one character.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Tools\\Q\\/\\", "C:\\Tools\\Q"},
      {"C:\\", "C:"},
      {"\\", "\\"},
      {"//", "/"},
  };
  for (const auto& [text, asked] : cases) {
    choose(text, "C:\\Tools\\Q", WINDOWS, fs, subpath);
    EXPECT_EQ(fs.last_asked, asked) << show(text);
  }
}

// The same checks on real folders with this platform's own rules.
TEST(FolderChoice, RealFoldersWithNativeRules) {
  testing::TempFolder dir;
  dir.make_folder("prog/ROMS/Games");
  dir.make_folder("prog2");
  dir.write("prog/ROMS/game.rom", "AB");
  // The program folder is spelled natively, and the texts below are built from it so that the
  // prefix matches on any platform.
  const std::string program = dir.native("prog");
  const PathRules rules = PathRules::native();

  std::string subpath;
  // "/" is a separator under every set of rules, so this text needs no version for each platform.
  EXPECT_EQ(choose(program + "/ROMS/Games//", program, rules, os_file_system(), subpath),
            Fault::none);
  EXPECT_EQ(subpath, "ROMS/Games");
  EXPECT_EQ(choose(program, program, rules, os_file_system(), subpath), Fault::none);
  EXPECT_EQ(subpath, "");
  // prog2 exists and begins with the same letters as prog, so only the separator test after the
  // prefix can turn it down.
  EXPECT_EQ(choose(dir.native("prog2"), program, rules, os_file_system(), subpath), Fault::outside);
  EXPECT_EQ(choose(join_path(program, "ROMS/game.rom"), program, rules, os_file_system(), subpath),
            Fault::not_found);
  EXPECT_EQ(choose(join_path(program, "missing"), program, rules, os_file_system(), subpath),
            Fault::not_found);
  // Empty text must pass the trimming loop without its last character being read; the size test
  // there sees to that.
  EXPECT_EQ(choose("", program, rules, os_file_system(), subpath), Fault::not_found);
}

// A root named one folder below the program folder.
TEST(FolderChoice, TheCardAboveARootThatHoldsNone) {
  testing::TempFolder dir;
  // The files are empty, as only their names are looked at. The capitals check that a list is
  // found under another spelling.
  dir.write("card/ROMLIST.LCH", "");
  dir.make_folder("card/ROMS/NEW");
  dir.write("card/ROMS/OWN/romList.lch", "");
  dir.make_folder("card/ROMS/WITHROMS/ROMS");
  dir.make_folder("other/ROMS");
  // Only card/ROMS meets every condition: it has neither a ROMS folder nor a list of its own, and
  // card above it holds a list.
  const struct {
    const char* root;
    const char* above;  // null: none
  } cases[] = {
      {"card/ROMS", "card"},           {"card", nullptr},  // the program folder itself
      {"card/ROMS/NEW", nullptr},                          // the folder above holds no list
      {"card/ROMS/OWN", nullptr},                          // a list of its own
      {"card/ROMS/WITHROMS", nullptr}, {"other/ROMS", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    const std::optional<std::string> above =
        program_dir_above(dir.native(c.root), os_file_system());
    // Must stop the test on a mismatch, because the code below reads *above when a folder is
    // expected.
    ASSERT_EQ(above.has_value(), c.above != nullptr);
    if (c.above != nullptr) {
      // The paths are compared as text, so the ".." that was joined on must be gone from the
      // result.
      EXPECT_EQ(*above, dir.native(c.above));
    }
  }
}

}  // namespace
}  // namespace quorbel
