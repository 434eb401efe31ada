/*
 * Builds old favourites files in memory, runs them through rebuild_favourites against small ROM
 * tables, and checks the bytes and counts that come back. A test makes its table with table_of,
 * turns it into list lines with sorted_items (or writes the lines by hand), makes the old file
 * with old_file and passes all three to rebuild, which flattens the outcome into a Rebuilt. The
 * raw offsets come from the file's layout: a header of 48 bytes, then entries of 106 bytes each.
 * In the header, byte 5 is the count and bytes 6 and 7 are the current ROM's section and position;
 * in an entry, the size is at 32, then byte 34, section at 35, position at 36 and the name from
 * 37.
 */
#include "list_builder/favourites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/launcher_files.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::from_hex;
using testing::table_of;
using Bytes = std::vector<std::uint8_t>;

// The section byte of a file that has no current ROM.
constexpr std::uint8_t NONE = 0xFF;

// What a test chooses of an old entry; old_file fills in the rest with stale values. The section
// decides between two lines of the same ROM, and byte34 has to come through unchanged.
struct OldFavourite {
  std::string path;
  std::uint8_t section = 0;
  std::uint8_t byte34 = 0;
};

// An old VRAX.FAV with stale sizes, positions and names, and junk in the
// bytes that are written as zero, so that nothing of them may survive.
Bytes old_file(std::uint8_t current_section, std::string_view current_path,
               const std::vector<OldFavourite>& entries, int count_byte = -1) {
  std::vector<testing::Favourite> stale;
  for (const OldFavourite& entry : entries)
    stale.push_back({entry.path, 0xFFFF, entry.section, 0x09, "old name", entry.byte34});
  // The current ROM gets the stale position 9, and 7 in byte 8, which must survive only while that
  // ROM is still listed. A count_byte other than -1 makes the header claim a count that need not
  // fit the entries behind it.
  Bytes file = testing::to_bytes(testing::favourites_file(
      {current_section, 0x09, std::string(current_path), 0x07}, stale, 0x01, count_byte));
  // Byte 9 lies between byte 8 and the path, and bytes 42 to 47 between the 32 bytes of the path
  // (10 to 41) and the first entry at 48.
  file[9] = 0xEE;
  std::fill(file.begin() + 42, file.begin() + 48, 0xEE);
  return file;
}

// What a rebuild gave: the fault of a file that is none, else whether there
// are bytes to write, and the counts.
struct Rebuilt {
  Fault fault = Fault::none;
  Bytes bytes;
  bool null = true;
  // A rebuild that succeeds overwrites both counts, so -1 tells a refused file from one with 0
  // kept and 0 removed.
  int kept = -1;
  int removed = -1;
};

// Passes no followed paths, so each favourite is looked up under its own path. A failed result
// leaves everything but the fault at its default.
Rebuilt rebuild(const Bytes& old, const RomTable& table, const std::vector<ListItem>& items) {
  Rebuilt result;
  const Result<RebuiltFavourites> out = rebuild_favourites(old, table, items);
  if (!out) {
    result.fault = out.status().fault();
    return result;
  }
  result.kept = out->kept;
  result.removed = out->removed;
  result.null = !out->bytes;
  if (out->bytes) result.bytes.assign(out->bytes->bytes().begin(), out->bytes->bytes().end());
  return result;
}

// The sort has to come before the rebuild, which takes a line's position from the number of lines
// of the same section that precede it in items.
std::vector<ListItem> sorted_items(const RomTable& table, ListedUnder listed) {
  std::vector<ListItem> items = build_list_items(table, listed);
  sort_list_items(table, items);
  return items;
}

// Ace and Alpha in "A", Charlie in "C"; Bravo is gone from the list.
RomTable abc_table() {
  return table_of({{"ROMS\\ACE.ROM", "Ace", 8},
                   {"ROMS\\ALPHA.ROM", "Alpha", 16},
                   {"ROMS\\CHARLIE.ROM", "Charlie", 32}});
}

// Covers the whole output byte by byte. The lower-case paths of Alpha and of the current ROM must
// still find the table's upper-case ones, and the stale size, position and name must all give way
// to the table's: Alpha goes from size 0xFFFF and position 9 to 16 KiB (10 00, low byte first) and
// position 1.
TEST(RebuildFavourites, DropsAGoneRomAndMovesTheOthersToTheByte) {
  const RomTable table = abc_table();
  const Bytes old = old_file(
      3, "roms\\charlie.rom",
      {{"roms\\alpha.rom", 1, 0x11}, {"ROMS\\BRAVO.ROM", 2, 0x22}, {"ROMS\\CHARLIE.ROM", 3, 0x33}});
  const Bytes expected = from_hex(
      "56 52 58 46 01 02 03 00 07 00 52 4F 4D 53 5C 43"  // 0: magic, byte 4, 2 entries, current C 0
      "48 41 52 4C 49 45 2E 52 4F 4D 00 00 00 00 00 00"  // 16
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 32
      "52 4F 4D 53 5C 41 4C 50 48 41 2E 52 4F 4D 00 00"  // 48: Alpha
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 64
      "10 00 11 01 01 41 6C 70 68 61 00 00 00 00 00 00"  // 80: 16 KiB, byte 34, A 1, name
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 96
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 112
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 128
      "00 00 00 00 00 00 00 00 00 00 52 4F 4D 53 5C 43"  // 144: Charlie at 154
      "48 41 52 4C 49 45 2E 52 4F 4D 00 00 00 00 00 00"  // 160
      "00 00 00 00 00 00 00 00 00 00 20 00 33 03 00 43"  // 176: 32 KiB, byte 34, C 0, name
      "68 61 72 6C 69 65 00 00 00 00 00 00 00 00 00 00"  // 192
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 208
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 224
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 240
      "00 00 00 00");                                    // 256
  // 48 + 2 * 106 = 260, a check on the hex text itself before anything is compared with it.
  ASSERT_EQ(expected.size(), 260u);
  const Rebuilt result = rebuild(old, table, sorted_items(table, ListedUnder::both_initials));
  ASSERT_FALSE(result.null);
  EXPECT_EQ(result.bytes, expected);
  EXPECT_EQ(result.kept, 2);
  EXPECT_EQ(result.removed, 1);
}

TEST(RebuildFavourites, NothingToWrite) {
  const RomTable table = abc_table();
  const std::vector<OldFavourite> one = {{"ROMS\\ACE.ROM", 1}};
  Bytes short_file = old_file(NONE, "", one);
  // One byte short of the header.
  short_file.resize(47);
  Bytes wrong_magic = old_file(1, "ROMS\\ACE.ROM", one);
  wrong_magic[3] = 'G';
  Bytes lower_magic = old_file(1, "ROMS\\ACE.ROM", one);
  std::copy_n("vrxf", 4, lower_magic.begin());
  // The header claims 5 entries and one is there; without its last byte it has 105 of 106 bytes,
  // so no entry counts as read and the file points at nothing.
  Bytes no_whole_entry = old_file(NONE, "", one, 5);
  no_whole_entry.pop_back();

  // A file that is none is damaged; one that points at nothing has no counts.
  struct Case {
    const char* what;
    Bytes old;
    Fault fault;
  };
  const Case cases[] = {
      {"47 bytes", short_file, Fault::damaged},
      {"another magic", wrong_magic, Fault::damaged},
      {"magic in lower case", lower_magic, Fault::damaged},
      {"no current ROM and a count of 0", old_file(NONE, "ROMS\\ACE.ROM", one, 0), Fault::none},
      {"no current ROM and no whole entry", no_whole_entry, Fault::none},
      {"empty input", {}, Fault::damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rebuilt result = rebuild(c.old, table, sorted_items(table, ListedUnder::both_initials));
    EXPECT_EQ(result.fault, c.fault);
    EXPECT_TRUE(result.null);
    // A damaged file never gets as far as the counts, which stay at -1.
    const int counted = c.fault == Fault::none ? 0 : -1;
    EXPECT_EQ(result.kept, counted);
    EXPECT_EQ(result.removed, counted);
  }
}

// Even entries are Ace, which is listed, and odd ones are gone, so the two counts show how many
// entries were read: 200 claimed entries give 32 + 32 = 64. Entries past the limit are in neither
// count.
TEST(RebuildFavourites, ReadsAtMost64WholeEntries) {
  const RomTable table = abc_table();
  // Every other favourite is listed.
  auto favourites = [](int count) {
    std::vector<OldFavourite> entries;
    for (int i = 0; i < count; ++i)
      entries.push_back({i % 2 == 0 ? "ROMS\\ACE.ROM" : "ROMS\\GONE.ROM", 1});
    return entries;
  };
  Bytes ten_claimed = old_file(NONE, "", favourites(4), 10);
  // Three whole entries and 50 bytes of a fourth. The three are Ace, Gone and Ace, hence 2 kept
  // and 1 removed.
  ten_claimed.resize(48 + 3 * 106 + 50);

  struct Case {
    const char* what;
    Bytes old;
    int kept;
    int removed;
  };
  const Case cases[] = {
      {"a count of 200 with 200 entries", old_file(NONE, "", favourites(200)), 32, 32},
      {"a count of 10 with 3 whole entries", ten_claimed, 2, 1},
      {"a count of 2 with 5 entries", old_file(NONE, "", favourites(5), 2), 1, 1},
      {"a count of 64", old_file(NONE, "", favourites(64)), 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rebuilt result = rebuild(c.old, table, sorted_items(table, ListedUnder::both_initials));
    ASSERT_FALSE(result.null);
    EXPECT_EQ(result.kept, c.kept);
    EXPECT_EQ(result.removed, c.removed);
    ASSERT_EQ(result.bytes.size(), 48u + 106u * static_cast<std::size_t>(c.kept));
    // The header must count the entries written, not those claimed or read.
    EXPECT_EQ(result.bytes[5], c.kept);
  }
}

// A current ROM alone is enough for a file to be written, even when that ROM is gone: the header
// then says that there is none.
TEST(RebuildFavourites, CurrentRomWithoutEntries) {
  const RomTable table = abc_table();
  struct Case {
    const char* what;
    std::uint8_t section;
    std::string path;
    std::string expected_header;
  };
  const Case cases[] = {
      {"still listed: its new place", 9, "ROMS\\ALPHA.ROM",
       "56 52 58 46 01 00 01 01 07 00 52 4F 4D 53 5C 41 4C 50 48 41 2E 52 4F 4D"},
      {"gone", 1, "ROMS\\BRAVO.ROM", "56 52 58 46 01 00 FF"},
      {"an empty path", 1, "", "56 52 58 46 01 00 FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rebuilt result = rebuild(old_file(c.section, c.path, {}), table,
                                   sorted_items(table, ListedUnder::both_initials));
    ASSERT_FALSE(result.null);
    Bytes expected = from_hex(c.expected_header);
    // The hex gives only the start of the header; the rest must be zero. For the two cases without
    // a current ROM this includes byte 8, so the old file's 7 must not be carried over.
    expected.resize(48, 0);
    EXPECT_EQ(result.bytes, expected);
    // The current ROM is no favourite and is in neither count.
    EXPECT_EQ(result.kept, 0);
    EXPECT_EQ(result.removed, 0);
  }
}

// KILO.ROM is named Bravo, so it has a line under B (section 2) and one under K (section 11). The
// old section picks between them; where it fits neither, the line that comes first in the list is
// taken, which is B 1.
TEST(RebuildFavourites, RomInTwoSectionsKeepsTheOldSectionOrFallsBack) {
  // K: Kappa 0, Kite 1, KILO 2. B: Beta 0, Bravo 1.
  const RomTable table = table_of({{"ROMS\\BETA.ROM", "Beta", 1},
                                   {"ROMS\\KAPPA.ROM", "Kappa", 1},
                                   {"ROMS\\KITE.ROM", "Kite", 1},
                                   {"ROMS\\KILO.ROM", "Bravo", 1}});
  const std::vector<ListItem> items = sorted_items(table, ListedUnder::both_initials);
  struct Case {
    std::uint8_t old_section;
    std::uint8_t section;
    std::uint8_t position;
  };
  // NONE - 1 is 254: not the mark for "no current ROM", yet a section that no line has, so it must
  // fall back like 5 does.
  const Case cases[] = {{11, 11, 2}, {5, 2, 1}, {2, 2, 1}, {NONE - 1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "old section " << int{c.old_section});
    const Rebuilt result =
        rebuild(old_file(c.old_section, "ROMS\\KILO.ROM", {{"ROMS\\KILO.ROM", c.old_section}}),
                table, items);
    ASSERT_EQ(result.bytes.size(), 48u + 106u);
    EXPECT_EQ(result.bytes[6], c.section);  // the current ROM follows the same rule
    EXPECT_EQ(result.bytes[7], c.position);
    EXPECT_EQ(result.bytes[48 + 35], c.section);
    EXPECT_EQ(result.bytes[48 + 36], c.position);
  }
}

// All 302 A entries share one name, and the expected positions need them listed in the order they
// are added, so that A254 stands at 254.
TEST(RebuildFavourites, PositionsFromTheLineOfTheSection) {
  // Positions count lines of one section only, and stop at 255 in the file.
  RomTable table = table_of({{"ROMS\\X.ROM", "Xenon", 1}});
  char path[32];
  for (int i = 0; i < 302; ++i) {
    std::snprintf(path, sizeof path, "ROMS\\A%03d.ROM", i);
    RomEntry entry = testing::make_entry(path, "Arcade", 1);
    // The count before the push is the index that the entry is about to get.
    entry.scan_index = static_cast<int>(table.count());
    push_rom_entry(table, entry);
  }
  const std::vector<ListItem> items = sorted_items(table, ListedUnder::name_initial);
  const Bytes old = old_file(NONE, "",
                             {{"ROMS\\A000.ROM", 1},
                              {"ROMS\\A254.ROM", 1},
                              {"ROMS\\A255.ROM", 1},
                              {"ROMS\\A300.ROM", 1},
                              {"ROMS\\X.ROM", 1}});
  const Rebuilt result = rebuild(old, table, items);
  ASSERT_EQ(result.kept, 5);
  // A255 stands at 255 exactly, while A300 at 300 is cut to 255. Xenon, alone in its section,
  // starts again at 0.
  const int positions[] = {0, 254, 255, 255, 0};
  const int sections[] = {1, 1, 1, 1, 24};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(result.bytes[48 + 106 * k + 35], sections[k]);
    EXPECT_EQ(result.bytes[48 + 106 * k + 36], positions[k]);
  }
}

// An entry has 69 bytes for the name, 37 to 105, and the last must stay zero, which leaves 68. In
// the 102-byte name every byte past the cut is an x, so one x in the output would show a cut in
// the wrong place.
TEST(RebuildFavourites, NamesAreCutTo68Bytes) {
  const std::string name80(80, 'n');
  const std::string name102 = std::string(68, 'm') + std::string(34, 'x');
  const RomTable table = table_of({{"ROMS\\N.ROM", name80, 1}, {"ROMS\\M.ROM", name102, 1}});
  const Rebuilt result = rebuild(old_file(NONE, "", {{"ROMS\\N.ROM", 14}, {"ROMS\\M.ROM", 13}}),
                                 table, sorted_items(table, ListedUnder::both_initials));
  ASSERT_EQ(result.kept, 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto name = result.bytes.begin() + 48 + 106 * k + 37;
    EXPECT_EQ(std::string(name, name + 68), std::string(68, k == 0 ? 'n' : 'm'));
    EXPECT_EQ(name[68], 0);  // byte 105, the last of the entry
  }
  EXPECT_EQ(result.bytes.size(), 48u + 2 * 106u);
}

// Both Ace favourites lead to the same line and both are kept. Alpha is in the table but has no
// line, which counts as gone.
TEST(RebuildFavourites, RepeatsKeptAndUnlistedEntriesDropped) {
  const RomTable table = abc_table();
  // The table's Alpha has no line in this list.
  const std::vector<ListItem> items = {{1, 0}, {3, 2}};
  const Rebuilt result = rebuild(
      old_file(1, "ROMS\\ALPHA.ROM",
               {{"ROMS\\ACE.ROM", 1, 1}, {"ROMS\\ALPHA.ROM", 1, 2}, {"ROMS\\ACE.ROM", 1, 3}}),
      table, items);
  EXPECT_EQ(result.kept, 2);
  EXPECT_EQ(result.removed, 1);
  ASSERT_EQ(result.bytes.size(), 48u + 2 * 106u);
  EXPECT_EQ(result.bytes[6], NONE);  // the current ROM has no line either
  // Byte 34 tells the two Ace entries apart: 1 and 3 in the old order, with Alpha's 2 missing
  // between them.
  EXPECT_EQ(result.bytes[48 + 34], 1);
  EXPECT_EQ(result.bytes[48 + 106 + 34], 3);
}

// The sections written by the first run are what the second run chooses by, so a ROM with two
// lines must get the same one again.
TEST(RebuildFavourites, RebuildingAgainChangesNothing) {
  const RomTable table = table_of({{"ROMS\\BETA.ROM", "Beta", 5},
                                   {"ROMS\\KAPPA.ROM", "the Kappa", 6},
                                   {"GAMES\\SUB\\ZAP.ROM", "\xC9lan", 7},
                                   {"ZORK.ROM", "1942", 8}});
  const std::vector<ListItem> items = sorted_items(table, ListedUnder::both_initials);
  const Bytes old = old_file(20, "ROMS\\KAPPA.ROM",
                             {{"zork.rom", 26, 4},
                              {"ROMS\\GONE.ROM", 7, 5},
                              {"GAMES\\SUB\\ZAP.ROM", 5, 6},
                              {"ROMS\\BETA.ROM", 0, 7}});
  const Rebuilt first = rebuild(old, table, items);
  ASSERT_EQ(first.kept, 3);
  const Rebuilt second = rebuild(first.bytes, table, items);
  EXPECT_EQ(second.bytes, first.bytes);
  // The gone favourite was already left out by the first run, so nothing is removed now.
  EXPECT_EQ(second.kept, 3);
  EXPECT_EQ(second.removed, 0);
}

// The current ROM and the second favourite are spelled in lower case, so the paths must be raised
// to upper case before they are looked up in followed.
TEST(RebuildFavourites, FollowedPathsAndRepeatedPaths) {
  // Bravo moved to a new path, Ace's path went to another image; Alpha is in
  // the table twice, and the first of them is the one listed.
  RomTable table = table_of({{"ROMS\\ALPHA.ROM", "Alpha", 16},
                             {"ROMS\\CHARLIE.ROM", "Charlie", 32},
                             {"ROMS\\SUB\\BRAVO.ROM", "Bravo", 8},
                             {"ROMS\\ACE.ROM", "Another", 4},
                             {"ROMS\\ALPHA.ROM", "Second alpha", 64}});
  const std::vector<ListItem> items = sorted_items(table, ListedUnder::name_initial);
  // Ace's path is in the table, but its empty target must win over that, or the favourite would
  // land on the other image.
  const FollowedPaths followed = {{"ROMS\\BRAVO.ROM", "ROMS\\SUB\\BRAVO.ROM"},
                                  {"ROMS\\ACE.ROM", ""}};
  const Bytes old = old_file(2, "roms\\bravo.rom",
                             {{"ROMS\\ACE.ROM", 1, 1},
                              {"roms\\bravo.rom", 2, 2},
                              {"ROMS\\ALPHA.ROM", 1, 3},
                              {"ROMS\\SUB\\BRAVO.ROM", 2, 4},
                              {"ROMS\\GONE.ROM", 7, 5}});
  const Result<RebuiltFavourites> out = rebuild_favourites(old, table, items, &followed);
  ASSERT_TRUE(out && out->bytes);
  // Kept are Bravo by its old path, Alpha, and Bravo by its new path, which is not in followed and
  // stands for itself. Ace is sent nowhere and Gone has no line.
  EXPECT_EQ(out->kept, 3);
  EXPECT_EQ(out->removed, 2);
  const Result<FavouritesFile> decoded = decode_favourites_file(out->bytes->bytes());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->current_path, "ROMS\\SUB\\BRAVO.ROM");
  std::vector<std::string> kept;
  for (const Favourite& entry : decoded->entries)
    kept.push_back(entry.path + " " + std::to_string(entry.size_kib) + " " + entry.name);
  // Size 16 shows that the first of the two Alphas was taken; the second would give 64.
  EXPECT_EQ(kept,
            (std::vector<std::string>{"ROMS\\SUB\\BRAVO.ROM 8 Bravo", "ROMS\\ALPHA.ROM 16 Alpha",
                                      "ROMS\\SUB\\BRAVO.ROM 8 Bravo"}));
}

}  // namespace
}  // namespace quorbel
