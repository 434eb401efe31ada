#include "scan/dir_listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "common/text_encoding.h"
#include "platform/path.h"
#include "scan/rom_scan.h"
#include "support/file_system_helpers.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::MemoryFileSystem;
using testing::read_file_range;
using testing::TempFolder;

struct ShortNameCase {
  std::string long_name;
  std::string alternate_name;  // as stored on the volume
  const char* expected;
};

void PrintTo(const ShortNameCase& c, std::ostream* os) {
  *os << std::string(c.long_name);
  if (!c.alternate_name.empty()) *os << " alt " << c.alternate_name;
}

class ShortNameRule : public ::testing::TestWithParam<ShortNameCase> {};

TEST_P(ShortNameRule, GivesTheLaunchersShortName) {
  const ShortNameCase& c = GetParam();
  char short_name[16];
  std::memset(short_name, 'x', sizeof short_name);
  make_short_name(c.long_name, c.alternate_name, short_name);
  EXPECT_STREQ(short_name, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShortNameRule,
    ::testing::Values(
        // Valid long names become their own 8.3 name.
        ShortNameCase{"game.rom", "", "GAME.ROM"}, ShortNameCase{"README", "", "README"},
        ShortNameCase{"ABCDEFGH.ROM", "", "ABCDEFGH.ROM"},
        ShortNameCase{"{A}~1.R_M", "", "{A}~1.R_M"},
        // All sixteen punctuation characters pass.
        ShortNameCase{"!#$%&'().-@^", "", "!#$%&'().-@^"}, ShortNameCase{"_`{}~.a", "", "_`{}~.A"},
        // Each test on the long name turns some away.
        ShortNameCase{"ABCDEFGHI.ROM", "", ""}, ShortNameCase{"ABCDEFGHIJ", "", ""},
        ShortNameCase{"A.ROMX", "", ""}, ShortNameCase{"NAME.", "", ""},
        ShortNameCase{".ROM", "", ""}, ShortNameCase{"A.B.C", "", ""},
        ShortNameCase{"MY GAME.ROM", "", ""}, ShortNameCase{"A+B.ROM", "", ""},
        ShortNameCase{"A,B.ROM", "", ""}, ShortNameCase{"A;B=C", "", ""},
        ShortNameCase{"[AB].ROM", "", ""}, ShortNameCase{"A?B.ROM", "", ""},
        ShortNameCase{"CAF\u00C9.ROM", "", ""}, ShortNameCase{"A\u4E00.ROM", "", ""},
        // The file system's alternate name always wins.
        ShortNameCase{"My Game.rom", "MYGAME~1.ROM", "MYGAME~1.ROM"},
        ShortNameCase{"game.rom", "GAME~1.ROM", "GAME~1.ROM"},
        // Its bytes are those stored on the card, and stay so: the second
        // byte of a double-byte character ("c" of code page 932's "\x83c")
        // is no letter to raise, nor is a byte a system shows as stored.
        ShortNameCase{"Caf\u00e9.rom", "CAF\x90.ROM", "CAF\x90.ROM"},
        ShortNameCase{"\u30C4\u30A4\u30F3\u30D3\u30FC.rom",
                      "\x83"
                      "c\x83"
                      "C\x83\x93~1.ROM",
                      "\x83"
                      "c\x83"
                      "C\x83\x93~1.ROM"},
        ShortNameCase{"x", "mygame~1.rom", "mygame~1.rom"}));

TEST(ListFolder, FillsEveryFieldOfEachEntry) {
  MemoryFileSystem fs;
  fs.add_file("/card/game.rom", "ABC");
  fs.add_file("/card/My Game.rom", "", "MYGAME~1.ROM");
  fs.add_folder("/card/Long Folder", "LONGFO~1");
  fs.add_sized_file("/card/big.rom", 0x140000001ULL);
  fs.add_file("/card/\u30B2\u30FC\u30E0.rom", "");
  fs.add_file("/card/Caf\u00E9.rom", "");

  DirListing listing;
  ASSERT_TRUE(list_folder("/card", listing, fs));
  ASSERT_EQ(listing.count(), 6u);
  std::map<std::string, const DirEntry*> by_name;
  for (const DirEntry& e : listing.entries) by_name[e.long_name] = &e;

  struct Expected {
    std::string long_name;
    std::string name;
    const char* short_name;
    bool is_directory;
    std::uint64_t size;
  };
  const Expected expected[] = {
      {"game.rom", "game.rom", "GAME.ROM", 0, 3},
      {"My Game.rom", "My Game.rom", "MYGAME~1.ROM", 0, 0},
      {"Long Folder", "Long Folder", "LONGFO~1", 1, 0},
      {"big.rom", "big.rom", "BIG.ROM", 0, 0x140000001ULL},
      // What has no Windows-1252 form becomes "?"; the name keeps it.
      {"???.rom", "\u30B2\u30FC\u30E0.rom", "", 0, 0},
      {"Caf\xE9.rom", "Caf\u00E9.rom", "", 0, 0},
  };
  for (const Expected& x : expected) {
    SCOPED_TRACE(x.long_name);
    ASSERT_TRUE(by_name.count(x.long_name));
    const DirEntry& e = *by_name[x.long_name];
    EXPECT_STREQ(e.short_name, x.short_name);
    EXPECT_EQ(e.is_directory, x.is_directory);
    EXPECT_EQ(e.size, x.size);
    EXPECT_EQ(e.name, x.name);
  }
}

TEST(ListFolder, AFolderThatCannotBeOpenedLeavesTheListingAsItWas) {
  MemoryFileSystem fs;
  fs.add_file("/card/a.rom", "");
  fs.add_folder("/card/locked");
  fs.fail(MemoryFileSystem::Op::list, "/card/locked");
  DirListing listing;
  ASSERT_TRUE(list_folder("/card", listing, fs));
  EXPECT_FALSE(list_folder("/card/missing", listing, fs));
  EXPECT_FALSE(list_folder("/card/a.rom", listing, fs));
  EXPECT_FALSE(list_folder("/card/locked", listing, fs));
  ASSERT_EQ(listing.count(), 2u);
  EXPECT_EQ(listing.capacity(), 64u);
}

TEST(ListFolder, AnEmptyFolderGivesAnEmptyListing) {
  TempFolder dir;
  dir.make_folder("empty");
  DirListing listing;
  EXPECT_TRUE(list_folder(dir.native("empty"), listing, os_file_system()));
  EXPECT_EQ(listing.count(), 0u);
  EXPECT_EQ(listing.capacity(), 0u);
}

TEST(ListFolder, AnErrorAfterTheFirstEntryEndsTheListingAndSaysWhy) {
  MemoryFileSystem fs;
  fs.add_file("/card/a.rom", "");
  fs.add_file("/card/b.rom", "");
  fs.add_file("/card/c.rom", "");
  fs.fail(MemoryFileSystem::Op::list_after, "/card");
  DirListing listing;
  const Status listed = list_folder("/card", listing, fs);
  EXPECT_TRUE(was_listed(listed));
  EXPECT_EQ(listing.count(), 1u);
  EXPECT_EQ(listed.os_error(), testing::MEMORY_FAILURE);
}

TEST(ListFolder, GrowsTo64RecordsThenDoubles) {
  const std::pair<int, std::size_t> cases[] = {
      {1, 64}, {64, 64}, {65, 128}, {128, 128}, {129, 256}};
  for (const auto& [files, capacity] : cases) {
    SCOPED_TRACE(files);
    MemoryFileSystem fs;
    for (int i = 0; i < files; ++i)
      fs.add_file(
          "/card/F" + std::string(1, 'A' + i / 26 % 26) + std::string(1, 'A' + i % 26) + ".ROM",
          "");
    DirListing listing;
    ASSERT_TRUE(list_folder("/card", listing, fs));
    EXPECT_EQ(listing.count(), static_cast<std::size_t>(files));
    EXPECT_EQ(listing.capacity(), capacity);
  }
}

TEST(ListFolder, AFreedListingCanBeFilledAgain) {
  MemoryFileSystem fs;
  fs.add_file("/card/a.rom", "");
  fs.add_file("/card/b.rom", "");
  DirListing listing;
  ASSERT_TRUE(list_folder("/card", listing, fs));
  free_listing(listing);
  EXPECT_EQ(listing.count(), 0u);
  EXPECT_EQ(listing.capacity(), 0u);
  ASSERT_TRUE(list_folder("/card", listing, fs));
  EXPECT_EQ(listing.count(), 2u);
}

// The real file system: names, kinds, sizes and paths that reach the files.
TEST(ListFolder, ListsARealFolder) {
  TempFolder dir;
  dir.write("game.rom", "ABC");
  dir.write("My Game.rom", "ABCDE");
  dir.make_folder("sub");
  DirListing listing;
  ASSERT_TRUE(list_folder(dir.native(), listing, os_file_system()));
  ASSERT_EQ(listing.count(), 3u);
  std::map<std::string, const DirEntry*> by_name;
  for (const DirEntry& e : listing.entries) by_name[e.long_name] = &e;
  ASSERT_EQ(by_name.size(), 3u);

  const DirEntry& game = *by_name.at("game.rom");
  EXPECT_STREQ(game.short_name, "GAME.ROM");
  EXPECT_FALSE(game.is_directory);
  EXPECT_EQ(game.size, 3u);
  char bytes[8] = {};
  EXPECT_EQ(read_file_range(join_path(dir.native(), game.name), 0, bytes, 8, os_file_system()), 3);
  EXPECT_STREQ(bytes, "ABC");

  const DirEntry& sub = *by_name.at("sub");
  EXPECT_STREQ(sub.short_name, "SUB");
  EXPECT_TRUE(sub.is_directory);

  // Where the file system keeps alternate names (Windows) the name has one of
  // its own kind; elsewhere a name that is not valid 8.3 has none.
  const DirEntry& mine = *by_name.at("My Game.rom");
  EXPECT_EQ(mine.size, 5u);
  const std::string short_name = mine.short_name;
  if (!short_name.empty()) {
    EXPECT_NE(short_name.find('~'), std::string::npos) << short_name;
    EXPECT_EQ(short_name.substr(short_name.size() - 4), ".ROM");
  }
  EXPECT_EQ(read_file_range(join_path(dir.native(), mine.name), 0, bytes, 8, os_file_system()), 5);
}

// An entry as list_folder makes it, from the name the file system gives.
DirEntry make_entry(std::string_view long_name, const char* short_name, bool is_directory) {
  DirEntry entry;
  entry.name = long_name;
  entry.long_name = utf8_to_cp1252(long_name);
  std::strcpy(entry.short_name, short_name);
  entry.is_directory = is_directory;
  return entry;
}

TEST(FindDirEntry, MatchesEitherNameOfTheWantedKindFirstInListingOrder) {
  DirListing listing;
  listing.entries.push_back(make_entry("ROMS", "ROMS", 0));
  listing.entries.push_back(make_entry("ROMS", "ROMS", 1));
  listing.entries.push_back(make_entry("My Folder", "MYFOLD~1", 1));
  listing.entries.push_back(make_entry("game.rom", "GAME.ROM", 0));
  listing.entries.push_back(make_entry("MYFOLD~1", "", 1));
  listing.entries.push_back(make_entry("no short name.txt", "", 0));

  const struct {
    const char* name;
    bool want_directory;
    std::optional<std::size_t> expected;  // nothing: no entry
  } cases[] = {
      {"roms", 1, 1},
      {"roms", 0, 0},
      {"ROMS", 1, 1},
      {"my folder", 1, 2},
      {"myfold~1", 1, 2},
      {"MYFOLD~1", 0, std::nullopt},
      {"game.rom", 1, std::nullopt},
      {"GAME.ROM", 0, 3},
      {"gam", 0, std::nullopt},
      {"NO SHORT NAME.TXT", 0, 5},
      {"", 0, std::nullopt},
      {"", 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.want_directory ? " (folder)" : " (file)"));
    EXPECT_EQ(find_dir_entry(listing, c.name, c.want_directory), c.expected);
  }
}

// Names are compared as the file system spells them, never in a lossy form:
// the two Cyrillic names are both "????" in Windows-1252, and the bytes of
// "\u00E9t\u00E9" in UTF-8 spell "\u00C3\u00A9t\u00C3\u00A9" in Windows-1252.
TEST(FindDirEntry, ComparesTheNamesLosslessly) {
  DirListing listing;
  listing.entries.push_back(make_entry("\u0414\u0435\u043C\u043E", "____~IAD", 1));
  listing.entries.push_back(make_entry("\u0418\u0433\u0440\u044B", "____~1", 1));
  listing.entries.push_back(make_entry("\u00C3\u00A9t\u00C3\u00A9", "TTE~1", 1));
  listing.entries.push_back(make_entry("\u00E9t\u00E9", "ETE~1", 1));
  listing.entries.push_back(make_entry("\u65E5\u672C", "", 1));
  listing.entries.push_back(make_entry("\u00C9t\u00E9 long", "\xC9T\xC9LON~1", 1));

  const struct {
    const char* name;                     // UTF-8
    std::optional<std::size_t> expected;  // nothing: no entry
  } cases[] = {
      {"\xD0\x94\xD0\xB5\xD0\xBC\xD0\xBE", 0},
      {"\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B", 1},
      {"????", std::nullopt},
      {"\xC3\xA9t\xC3\xA9", 3},
      {"\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9", 2},
      {"\xC3\xA9T\xC3\xA9", 3},             // ASCII letters fold
      {"\xC3\x89t\xC3\x89", std::nullopt},  // other letters do not
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},
      {"??", std::nullopt},
      {"____~iad", 0},
      {"____~1", 1},
      // An 8.3 name in the ANSI code page matches as it reads there, and
      // only so: its raw bytes are no UTF-8.
      {"\xC3\x89T\xC3\x89lon~1", 5},
      {"\xC9T\xC9LON~1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_dir_entry(listing, c.name, true), c.expected);
  }
}

}  // namespace
}  // namespace quorbel
