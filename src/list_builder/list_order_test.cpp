/*
 * Checks how a text is put into a section, how a table becomes list items, and how those items
 * compare and sort. Items carry indexes into their table, so one table has to go through building,
 * comparing and sorting together. The comparison is first tried on pairs with a known answer; the
 * sorting tests then use it to judge neighbours in tables whose full order is not written out.
 * Random tables and shuffles come from generators with fixed seeds, so a given standard library
 * repeats them from run to run.
 */
#include "list_builder/list_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::random_table;
using testing::table_of;

// Items as (section, entry) pairs, which the test framework can compare and print.
std::vector<std::pair<int, int>> pairs(const std::vector<ListItem>& items) {
  // The items keep their order and repeats, so equal results mean the same lines in the same
  // places.
  std::vector<std::pair<int, int>> out;
  for (const ListItem& item : items) out.emplace_back(item.section, item.entry_index);
  return out;
}

// Blanks in front are passed over and the first byte after them decides: "  the game" is listed
// under its "t", the 20th letter, so 20. An article is not skipped.
TEST(SectionOf, TextCases) {
  struct Case {
    std::string_view text;
    int section;
  };
  // The two texts with a NUL inside give their length, 4 and 6, because a view made from the bare
  // literal would end at that NUL and never hold the "Abc" behind it. After a \x escape the next
  // character must not be a hex digit, or the escape takes it in.
  const Case cases[] = {
      {"", 0},
      {" \t \t", 0},
      {"1942", 0},
      {"(Demo) Zork", 0},
      {"  the game", 20},
      {"\rZap", 26},
      {"\n\v\fkong", 11},
      {"\xC9lite", 5},                    // É
      {"\xF1u", 14},                      // ñ
      {"\xFF", 25},                       // ÿ
      {"\xC6on", 0},                      // Æ
      {"\xDF", 0},                        // ß
      {"\x9F", 0},                        // Ÿ
      {"\x8Ao", 0},                       // Š
      {std::string_view("\0Abc", 4), 0},  // a NUL ends the text
      {std::string_view("  \0Abc", 6), 0},
      {"a", 1},
      {"Zzz", 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
    EXPECT_EQ(section_of(c.text), c.section);
  }
}

TEST(SectionOf, EveryFirstByte) {
  // Windows-1252 letters by section, byte by byte; every other byte is "#".
  struct Group {
    int section;
    // Kept as int, so that values above 0x7F index the array below without turning negative where
    // char is signed.
    std::vector<int> bytes;
  };
  std::vector<Group> groups = {
      {1, {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5}},
      {3, {0xC7, 0xE7}},
      {5, {0xC8, 0xC9, 0xCA, 0xCB, 0xE8, 0xE9, 0xEA, 0xEB}},
      {9, {0xCC, 0xCD, 0xCE, 0xCF, 0xEC, 0xED, 0xEE, 0xEF}},
      {14, {0xD1, 0xF1}},
      {15, {0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6}},
      {21, {0xD9, 0xDA, 0xDB, 0xDC, 0xF9, 0xFA, 0xFB, 0xFC}},
      {25, {0xDD, 0xFD, 0xFF}},
  };
  // Letter 0 gives "A" and "a" section 1, letter 25 gives "Z" and "z" section 26.
  for (int letter = 0; letter < 26; ++letter)
    groups.push_back({letter + 1, {'A' + letter, 'a' + letter}});
  // Zeroed, so a byte that no group names is expected in section 0.
  int expected[256] = {};
  for (const Group& group : groups)
    for (int byte : group.bytes) expected[byte] = group.section;

  // Starts at 1, since a 0 byte ends the text; TextCases covers that.
  for (int byte = 1; byte < 256; ++byte) {
    // Blanks are passed over, so each byte is also tried behind a letter "Q".
    const bool blank = byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
    // The braces make a text of these two bytes; with parentheses they would be taken as a count
    // and a fill character.
    const std::string text{static_cast<char>(byte), 'Q'};
    SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << byte);
    // Behind a blank the "Q" decides, the 17th letter; otherwise the byte itself does and the "Q"
    // must not matter.
    EXPECT_EQ(section_of(text), blank ? 17 : expected[byte]);
    // The byte alone: after a blank nothing is left to read, which gives 0.
    EXPECT_EQ(section_of(text.substr(0, 1)), blank ? 0 : expected[byte]);
  }
}

TEST(SectionOf, ReadsAFullNameFieldWithoutTerminator) {
  // Blanks up to the last byte of the field leave no NUL to stop at, so the reading has to end
  // with the view.
  const RomEntry entry = testing::make_entry("X.ROM", std::string(DISPLAY_NAME_SIZE, ' '), 1);
  EXPECT_EQ(section_of(display_name_of(entry)), 0);
  // The "m", the 13th letter, is reached only if all 101 blanks before it are passed over.
  const RomEntry named = testing::make_entry("X.ROM", std::string(101, ' ') + "m", 1);
  EXPECT_EQ(section_of(display_name_of(named)), 13);
}

TEST(BuildListItems, Cases) {
  struct Case {
    const char* what;
    RomTable table;
    bool short_initial;
    // The order counts: entries in table order, and for one entry the display name's item before
    // the file name's. "The Galaga" in GALAGA.ROM gives {20, 0} for its "T", then {7, 0} for the
    // "G".
    std::vector<ListItem> expected;
  };
  const Case cases[] = {
      {"off: one item each, in its display name's section",
       table_of({{"ROMS\\GALAGA.ROM", "The Galaga", 16},
                 {"ZORK.ROM", "1942", 8},
                 {"A\\B\\C.ROM", "ascii", 8}}),
       false,
       {{20, 0}, {0, 1}, {1, 2}}},
      {"on: a second item in the file name's section, right behind the first",
       table_of({{"ROMS\\GALAGA.ROM", "The Galaga", 16}}),
       true,
       {{20, 0}, {7, 0}}},
      {"on: same letter, or letters of one section, give one item",
       table_of({{"ROMS\\TETRIS.ROM", "tetris", 16}, {"ROMS\\ELITE.ROM", "\xC9lite", 16}}),
       true,
       {{20, 0}, {5, 1}}},
      {"on: three entries of which one differs give four items",
       table_of({{"ROMS\\ALPHA.ROM", "Alpha", 16},
                 {"ROMS\\GALAGA.ROM", "The Galaga", 16},
                 {"ROMS\\BRAVO.ROM", "Bravo", 16}}),
       true,
       {{1, 0}, {20, 1}, {7, 1}, {2, 2}}},
      {"on: a path without a folder is its own file name",
       table_of({{"KONG.ROM", "Donkey", 16}}),
       true,
       {{4, 0}, {11, 0}}},
      {"on: the file name is the part after the last folder",
       table_of({{"A\\B\\ZAP.ROM", "Arcade", 16}}),
       true,
       {{1, 0}, {26, 0}}},
      {"on: a file name that starts with a digit goes to #",
       table_of({{"ROMS\\1942.ROM", "Nineteen", 16}}),
       true,
       {{14, 0}, {0, 0}}},
      {"empty table", RomTable{}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ListItem> items = build_list_items(c.table, listed_under(c.short_initial));
    EXPECT_EQ(pairs(items), pairs(c.expected));
    // An entry gives at most two items. The room is expected in the case with short initials off
    // too, where three entries give three items but need a capacity of 6.
    EXPECT_GE(items.capacity(), 2 * c.table.count());  // room for the worst case from the start
  }
}

TEST(CompareListItems, OrderOfTwoLines) {
  struct Case {
    const char* what;
    RomTable table;
    // The line that must come first. Many cases give it the later entry, so that scan order alone
    // would answer wrongly.
    ListItem first;
    ListItem second;
  };
  // The "_" cases depend on which way letters fold: "_" is 0x5F, between "Z" (0x5A) and "a"
  // (0x61), so GA_ES comes before games but would come after GAMES. In the high byte case 0xC9
  // read as a signed char would be negative and come before "ZZ".
  const Case cases[] = {
      {"smaller section first, whatever the paths",
       table_of({{"A.ROM", "x", 1}, {"Z\\Z.ROM", "x", 1}}),
       {3, 1},
       {4, 0}},
      {"program folder before a folder, even when scanned later",
       table_of({{"ROMS\\A.ROM", "x", 1}, {"B.ROM", "x", 1}}),
       {1, 1},
       {1, 0}},
      {"folder before its sub-folders, even when scanned later",
       table_of({{"ROMS\\SUB\\A.ROM", "x", 1}, {"ROMS\\B.ROM", "x", 1}}),
       {1, 1},
       {1, 0}},
      {"folders by text before scan order",
       table_of({{"ROMS\\B\\A.ROM", "x", 1}, {"ROMS\\A\\B.ROM", "x", 1}}),
       {1, 1},
       {1, 0}},
      {"a folder before a longer one that starts with it",
       table_of({{"ABC\\A.ROM", "x", 1}, {"AB\\B.ROM", "x", 1}}),
       {1, 1},
       {1, 0}},
      {"\"_\" before a letter: letters fold to small ones",
       table_of({{"ROMS\\A\\X.ROM", "x", 1}, {"ROMS\\_\\X.ROM", "x", 1}}),
       {1, 1},
       {1, 0}},
      {"\"_\" inside a folder name too",
       table_of({{"GAMES\\X.ROM", "x", 1}, {"GA_ES\\X.ROM", "x", 1}}),
       {1, 1},
       {1, 0}},
      {"high bytes after letters, as unsigned bytes",
       table_of({{"\xC9T\\X.ROM", "x", 1}, {"ZZ\\X.ROM", "x", 1}}),
       {1, 1},
       {1, 0}},
      {"scan order within a folder, not the display name",
       table_of({{"ROMS\\B.ROM", "Zebra", 1}, {"ROMS\\A.ROM", "Aardvark", 1}}),
       {1, 0},
       {1, 1}},
      {"folders equal after folding: scan order before the path bytes",
       table_of({{"roms\\B.ROM", "x", 1}, {"ROMS\\A.ROM", "x", 1}}),
       {1, 0},
       {1, 1}},
      {"only the folder part is folded and compared",
       table_of({{"ROMS\\Z.ROM", "x", 1}, {"ROMS\\A.ROM", "x", 1}}),
       {1, 0},
       {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both directions and a line against itself are tried, because a sort can only rest on a
    // comparison that reverses its sign when swapped and finds a line equal to itself.
    EXPECT_LT(compare_list_items(c.table, c.first, c.second), 0);
    EXPECT_GT(compare_list_items(c.table, c.second, c.first), 0);
    EXPECT_EQ(compare_list_items(c.table, c.first, c.first), 0);
  }
}

TEST(CompareListItems, ThePathDecidesBetweenEntriesOfOneScanIndex) {
  // Entries merged from elsewhere may share a scan index; the order stays total.
  RomTable table = table_of({{"ROMS\\B.ROM", "x", 1}, {"ROMS\\A.ROM", "x", 1}});
  // With folder and scan index shared, only the path is left to decide: ROMS\A.ROM, entry 1, comes
  // before ROMS\B.ROM, entry 0, against table order.
  table.entries[1].scan_index = 0;
  EXPECT_GT(compare_list_items(table, {1, 0}, {1, 1}), 0);
  EXPECT_LT(compare_list_items(table, {1, 1}, {1, 0}), 0);
}

TEST(SortListItems, GivesTheLauncherOrder) {
  const RomTable table = table_of({
      {"ROMS\\SUB\\ALIEN.ROM", "Alien", 1},  // 0
      {"ROMS\\ZAXXON.ROM", "Zaxxon", 1},     // 1
      {"ARKANOID.ROM", "Arkanoid", 1},       // 2
      {"ROMS\\AZTEC.ROM", "Aztec", 1},       // 3
      {"ROMS\\ABU.ROM", "abu", 1},           // 4
      {"_\\ANT.ROM", "Ant", 1},              // 5
      {"ROMS\\1942.ROM", "1942", 1},         // 6
  });
  // Each file name here falls in the section of its display name, so the seven entries give seven
  // items even under both initials.
  std::vector<ListItem> items = build_list_items(table, ListedUnder::both_initials);
  sort_list_items(table, items);
  const std::vector<ListItem> expected = {
      {0, 6},                                   // "#": 1942
      {1, 2},  {1, 5}, {1, 3}, {1, 4}, {1, 0},  // "A": root, "_", ROMS in scan order, ROMS\SUB
      {26, 1},                                  // "Z"
  };
  EXPECT_EQ(pairs(items), pairs(expected));
}

TEST(SortListItems, SameOrderWhateverTheStartingOrder) {
  std::mt19937 random(20130);
  const RomTable table = random_table(random, 500);
  std::vector<ListItem> sorted = build_list_items(table, ListedUnder::both_initials);
  sort_list_items(table, sorted);
  // Strictly less: where no two lines are equal only one sorted order exists, and the exact
  // comparisons below need that.
  for (std::size_t i = 1; i < sorted.size(); ++i)
    ASSERT_LT(compare_list_items(table, sorted[i - 1], sorted[i]), 0) << "at " << i;

  std::vector<ListItem> again = sorted;
  sort_list_items(table, again);
  EXPECT_EQ(pairs(again), pairs(sorted));
  for (int round = 0; round < 3; ++round) {
    std::vector<ListItem> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    sort_list_items(table, shuffled);
    EXPECT_EQ(pairs(shuffled), pairs(sorted));
  }
}

// Tables on which the order rests on more than folder and scan order.
TEST(SortListItems, AgreesWithTheComparisonOnAwkwardTables) {
  struct Case {
    const char* what;
    RomTable table;
  };
  std::vector<Case> cases;
  // Folder A holds entries 0, 2 and 4, which must come together, in scan order, although entries
  // of other folders stand between them.
  cases.push_back({"one folder interrupted by others", table_of({{"A\\X.ROM", "x", 1},
                                                                 {"B\\X.ROM", "x", 1},
                                                                 {"A\\Y.ROM", "x", 1},
                                                                 {"X.ROM", "x", 1},
                                                                 {"A\\Z.ROM", "x", 1}})});
  // The first three spellings fold to one folder, so their entries stay in scan order 0, 1, 2;
  // ROMS_ is a longer name and follows.
  cases.push_back(
      {"folders equal after folding, spelt apart", table_of({{"roms\\B.ROM", "x", 1},
                                                             {"ROMS\\A.ROM", "x", 1},
                                                             {"Roms\\C.ROM", "x", 1},
                                                             {"ROMS_\\A.ROM", "x", 1}})});
  RomTable merged = table_of({{"R\\B.ROM", "x", 1},
                              {"R\\A.ROM", "x", 1},
                              {"R\\C.ROM", "x", 1},
                              {"R\\A.ROM", "y", 1},
                              {"Q\\A.ROM", "x", 1}});
  // Scan indexes out of table order, shared, negative; one entry repeated whole.
  const int scan_indexes[] = {7, 7, -3, 7, 2};
  // One value for each entry, so a new entry above needs a new value. Within one section Q\A.ROM
  // comes first by folder, then R\C.ROM by its -3; the three that share 7 go by path, both R\A.ROM
  // before R\B.ROM.
  for (std::size_t j = 0; j < merged.count(); ++j) merged.entries[j].scan_index = scan_indexes[j];
  cases.push_back({"scan indexes of a merged table", merged});
  RomTable full_paths = table_of(
      {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ\\1234", "x", 1}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\\123", "x", 1}});
  // 26 letters, the backslash and five digits fill 32 bytes, so the literal's own NUL is not
  // copied.
  std::memcpy(full_paths.entries[0].short_path, "ABCDEFGHIJKLMNOPQRSTUVWXYZ\\12345", 32);
  // Sharing the scan index makes the comparison go down to the paths, one of which has no NUL to
  // end it.
  full_paths.entries[1].scan_index = 0;
  cases.push_back({"a path of 32 bytes without terminator", full_paths});
  std::mt19937 random(77);
  RomTable shuffled = random_table(random, 400);
  std::vector<int> scans(shuffled.count());
  std::iota(scans.begin(), scans.end(), -100);
  std::shuffle(scans.begin(), scans.end(), random);
  // Division drops the fraction towards zero, so neighbours share an index: 3, 4 and 5 give 1,
  // while -2 to 2 all give 0.
  for (std::size_t j = 0; j < shuffled.count(); ++j) shuffled.entries[j].scan_index = scans[j] / 3;
  cases.push_back({"random folders, scan indexes shuffled and shared", shuffled});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ListItem> items = build_list_items(c.table, ListedUnder::both_initials);
    // Every entry in section 1 too, and one line twice over.
    for (std::size_t j = 0; j < c.table.count(); ++j) items.push_back({1, static_cast<int>(j)});
    // Needs at least one item, which each table above provides.
    items.push_back(items.front());
    // The cases draw from one generator in turn, so adding or moving a case changes the shuffles
    // of those after it.
    std::shuffle(items.begin(), items.end(), random);
    std::vector<ListItem> sorted = items;
    sort_list_items(c.table, sorted);
    // Equal neighbours are allowed here, unlike in the test above, because lines were repeated on
    // purpose.
    for (std::size_t i = 1; i < sorted.size(); ++i)
      ASSERT_LE(compare_list_items(c.table, sorted[i - 1], sorted[i]), 0) << "at " << i;
    std::vector<std::pair<int, int>> before = pairs(items);
    std::vector<std::pair<int, int>> after = pairs(sorted);
    // Putting both sides in plain pair order takes the list order out of the comparison and leaves
    // only which lines there are and how often.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);  // the same lines, none lost or doubled
  }
}

}  // namespace
}  // namespace quorbel
