/*
 * Runs the scan over two kinds of tree: real temporary folders, where the platform decides listing
 * order and 8.3 names, and trees held in memory, where names, sizes, links and failures are set by
 * the test. A test builds its tree first, then a ScanRun on the file system, changes the options
 * in its context, and calls run; the table, log lines, counters and coverage are read afterwards.
 * Paths and lines are mostly compared as multisets, so listing order does not matter but a
 * duplicate does. What depends on the real platform is asked of it before the comparison, not
 * assumed.
 */
#include "scan/rom_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "scan/dir_listing.h"
#include "platform/path.h"
#include "support/file_system_helpers.h"
#include "support/memory_file_system.h"
#include "support/scan_test_run.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::expect_links_outcome;
using testing::MEMORY_FAILURE;
using testing::MemoryFileSystem;
using testing::read_file_range;
using testing::ScanRun;
using testing::TempFolder;
using Op = MemoryFileSystem::Op;

// An ASCII name in UTF-16.
std::string widen(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// Format must take exactly one int. The result is cut at 31 characters, which is ample for names
// such as "N69.ROM".
std::string numbered(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// A scan_index must equal the entry's place in the table, even when images come from several
// folders or the scan is cancelled part way.
void expect_scan_indexes_are_positions(const RomTable& table) {
  for (std::size_t i = 0; i < table.count(); ++i)
    EXPECT_EQ(table.entries[i].scan_index, static_cast<int>(i)) << table.entries[i].short_path;
}

// The alternate name that the real file system keeps for a name, "" if none.
std::string alternate_name_of(std::string_view folder, std::string_view name) {
  // The result of the listing is dropped on purpose: a folder that cannot be listed leaves nothing
  // found, and the answer is then the same "" as for a name without an alternate.
  std::vector<FoundEntry> found;
  (void)os_file_system().list_entries(folder, found);
  for (const FoundEntry& f : found)
    if (f.long_name == name) return f.alternate_name;
  return {};
}

// Works on its own copy, taken by value. The in-place call gets only a pointer, so it relies on
// the terminating NUL that a std::string keeps after its characters.
std::string upper(std::string name) {
  to_upper_inplace(name.data());
  return name;
}

// Covers the name rules on the real platform: the ending ".rom" in any case, folders left out, the
// length limit of the 8.3 path, and long names, whose fate depends on whether this file system
// keeps alternate names.
TEST(RomScan, RealTreeTakesUpRomFilesAndPassesOverTheRest) {
  TempFolder dir;
  // One byte over 1024, so the size must round up to 2 KiB. The three spellings of the name lie in
  // separate folders because a file system that ignores case would take them for one file.
  dir.write("A/GAME.ROM", std::string(1025, 'x'));
  dir.write("B/game.rom", "x");
  dir.write("C/Game.Rom", "");
  // Near misses of the ending: something after it, a letter too many, no dot, or no name before
  // it. They must leave neither an entry nor a line, since they are not candidates at all.
  for (const char* other : {"game.rom.bak", "game.romx", "gamerom", "rom", "game", "notes.txt"})
    dir.write(other, "x");
  // Each of these folders holds an image that would be accepted if the folder were entered. They
  // are left out silently: no line is expected and the rejected count does not include them.
  for (const char* hidden : {".git", "System Volume Information", "$Recycle.Bin", "LOST+FOUND"})
    dir.write(std::string(hidden) + "/X.ROM", "x");
  // The parts and separators add up to 8+1+8+1+7+1+5 = 31, the longest path accepted; the second
  // image has one letter more and is the one expected in the log.
  dir.write("P1234567/P2345678/P345678/X.ROM", "x");   // 8.3 path of 31 bytes
  dir.write("P1234567/P2345678/P345678/XY.ROM", "x");  // 32 bytes
  // The spaces keep these two names from being 8.3 names themselves, so they can be taken only
  // through an alternate name.
  dir.write("My Game.rom", "x");
  dir.write("Long Folder Name/IN.ROM", "x");

  ScanRun scan(os_file_system());
  scan.run(dir.native());

  std::multiset<std::string> accepted = {"A\\GAME.ROM", "B\\GAME.ROM", "C\\GAME.ROM",
                                         "P1234567\\P2345678\\P345678\\X.ROM"};
  std::multiset<std::string> lines = {
      "rejected (8.3 path longer than 31): P1234567\\P2345678\\P345678\\XY.ROM"};
  // Asked of the same folder the scan reads, so the expectation follows the volume: with an
  // alternate name the image is accepted under it, without one a line is expected. File and folder
  // are asked separately.
  const std::string game_alternate = alternate_name_of(dir.native(), "My Game.rom");
  const std::string folder_alternate = alternate_name_of(dir.native(), "Long Folder Name");
  if (game_alternate.empty()) {
    lines.insert("rejected (no 8.3 name): My Game.rom");
  } else {
    accepted.insert(upper(game_alternate));
  }
  if (folder_alternate.empty()) {
    lines.insert("skipped folder without 8.3 name: Long Folder Name");
  } else {
    accepted.insert(upper(folder_alternate) + "\\IN.ROM");
  }
  EXPECT_EQ(scan.short_paths(), accepted);
  EXPECT_EQ(scan.lines(), lines);
  // Each expected line stands for one rejected image or skipped folder, so the number of lines is
  // the count on either kind of volume.
  EXPECT_EQ(scan.context.outcome.rejected_count(), static_cast<int>(lines.size()));
  EXPECT_EQ(scan.context.outcome.skipped_folders, folder_alternate.empty() ? 1 : 0);
  expect_scan_indexes_are_positions(scan.table);

  const RomEntry* a = scan.find("A\\GAME.ROM");
  ASSERT_NE(a, nullptr);
  // The short path was raised to capitals, but the display name keeps the case of the file:
  // "C\GAME.ROM" is shown as "Game.Rom".
  EXPECT_EQ(display_name_of(*a), "GAME.ROM");
  EXPECT_EQ(a->size_kib, 2);
  const RomEntry* c = scan.find("C\\GAME.ROM");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(display_name_of(*c), "Game.Rom");
  EXPECT_EQ(c->size_kib, 0);
}

// Each sub-folder is scanned whole at its place in its parent's listing.
TEST(RomScan, RealTreeFillsTheTableDepthFirstInListingOrder) {
  TempFolder dir;
  for (const char* name :
       {"R1.ROM", "R2.ROM", "R3.ROM", "S1/A.ROM", "S1/B.ROM", "S1/T/C.ROM", "S2/D.ROM", "R4.ROM"})
    dir.write(name, "x");

  // The order that the listing gives on this platform decides the expected one.
  std::vector<std::string> expected;
  // Builds the expected order with the same listing function the scan uses. The lambda receives
  // itself as an argument because it cannot name itself, and states its return type because it
  // calls itself. Going down at the folder's own place in the loop gives the depth-first order:
  // files listed after a folder come after all that it holds.
  auto walk = [&](auto& self, const std::string& folder, const std::string& prefix) -> void {
    // Each level keeps a listing of its own, so the parent's loop can go on after the call
    // returns.
    DirListing listing;
    // A failed assertion returns from this level of the lambda only; the test is still marked as
    // failed.
    ASSERT_TRUE(list_folder(folder, listing, os_file_system()));
    for (const DirEntry& e : listing.entries) {
      const std::string path = prefix.empty() ? e.short_name : prefix + "\\" + e.short_name;
      if (e.is_directory)
        self(self, join_path(folder, e.name), path);
      else
        expected.push_back(path);
    }
  };
  walk(walk, dir.native(), "");

  ScanRun scan(os_file_system());
  scan.run(dir.native());
  std::vector<std::string> found;
  for (const RomEntry& e : scan.table.entries) found.push_back(e.short_path);
  EXPECT_EQ(found, expected);
  expect_scan_indexes_are_positions(scan.table);
}

// Builds a chain of 66 folders named D, with an image at level 65 and another at level 66, and a
// folder without an 8.3 name beside the last D.
TEST(RomScan, RealTreeEntersFolders65LevelsDownButNoDeeper) {
  TempFolder dir;
  std::string level;
  std::string long_path;
  for (int depth = 1; depth <= 66; ++depth) {
    level += "D/";
    // Stops one level earlier than the folder chain, since the expected lines name things that lie
    // in the folder at level 65.
    if (depth <= 65) long_path += "D\\";
  }
  // Each level takes two characters, "D/", so 130 characters reach down to level 65.
  const std::string level65 = level.substr(0, 65 * 2);
  dir.write(level65 + "L65.ROM", "x");
  dir.write(level65 + "No Short Name/X.ROM", "x");
  dir.write(level + "L66.ROM", "x");

  ScanRun scan(os_file_system());
  scan.run(dir.native());
  // The image 65 levels down is looked at (its 8.3 path is far too long);
  // nothing below that level is, not even a folder without an 8.3 name, and
  // each folder left out says so.
  EXPECT_EQ(scan.lines(),
            (std::multiset<std::string>{
                "rejected (8.3 path longer than 31): " + long_path + "L65.ROM",
                "skipped folder (more than 65 levels deep): " + long_path + "D",
                "skipped folder (more than 65 levels deep): " + long_path + "No Short Name"}));
  EXPECT_EQ(scan.table.count(), 0u);
  EXPECT_EQ(scan.context.outcome.rejected_count(), 3);
  // The image is a file rejected, the two folders are folders skipped.
  EXPECT_EQ(scan.context.outcome.rejected_files, 1);
  EXPECT_EQ(scan.context.outcome.skipped_folders, 2);
}

// Handed in 64, the folder S lies at depth 65 and is still entered; handed in 65, it would be at
// 66 and is left out, while the image in the start folder is taken in both runs.
TEST(RomScan, DepthLimitCountsFromTheDepthHandedIn) {
  MemoryFileSystem fs;
  fs.add_file("/card/A.ROM", "");
  fs.add_file("/card/S/B.ROM", "");
  for (const auto& [depth, expected] : std::vector<std::pair<int, std::multiset<std::string>>>{
           {64, {"A.ROM", "S\\B.ROM"}}, {65, {"A.ROM"}}}) {
    ScanRun scan(fs);
    scan.run("/card", "", "", depth);
    EXPECT_EQ(scan.short_paths(), expected) << depth;
  }
}

// One image for the signature test: zeros of the given size with some bytes laid over them, and
// whether the scan must accept it.
struct SignatureCase {
  const char* label;
  std::size_t size;
  // Offset and bytes of each piece laid over the zeros. A piece must end within size: replacing
  // beyond the end would lengthen the image, and an offset past the end throws.
  std::vector<std::pair<std::size_t, std::string>> bytes_at;
  bool passes;
};

// GoogleTest finds this by its name and prints the label when a case fails, instead of a dump of
// the struct's bytes.
void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.label; }

class Signature : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(Signature, OnARealFile) {
  const SignatureCase& c = GetParam();
  // The zero filling holds no "AB" by chance, so a case passes only through the bytes it lays
  // down.
  std::string image(c.size, '\0');
  for (const auto& [offset, bytes] : c.bytes_at) image.replace(offset, bytes.size(), bytes);
  TempFolder dir;
  dir.write("X.ROM", image);

  ScanRun scan(os_file_system());
  scan.context.input.options.check_signature = true;
  scan.run(dir.native());
  if (c.passes) {
    EXPECT_EQ(scan.short_paths(), std::multiset<std::string>{"X.ROM"});
    EXPECT_TRUE(scan.log.lines.empty());
  } else {
    EXPECT_EQ(scan.table.count(), 0u);
    EXPECT_EQ(scan.lines(), std::multiset<std::string>{"rejected (no AB signature): X.ROM"});
    EXPECT_EQ(scan.context.outcome.rejected_count(), 1);
  }
}

constexpr std::size_t MIB = 1048576;

// The sizes stand at both sides of each limit. Offsets 0 and 16384 count in small images, but 8192
// and 24576 do not until the image is larger than 32768 bytes; from 32769 on, multiples of 8192
// below 1 MiB are searched. The last of these is 127 * 8192 = 1040384, and the next, 1048576, is
// already outside. The "B" must lie within the image too: 16385 bytes end after the "A".
INSTANTIATE_TEST_SUITE_P(
    Cases, Signature,
    ::testing::Values(SignatureCase{"TwoBytes", 2, {{0, "AB"}}, true},
                      SignatureCase{"OneByte", 1, {{0, "A"}}, false},
                      SignatureCase{"Empty", 0, {}, false},
                      SignatureCase{"WrongOrder", 40000, {{0, "BA"}}, false},
                      SignatureCase{"At16384", 16386, {{16384, "AB"}}, true},
                      SignatureCase{"At16384Cut", 16385, {{16384, "A"}}, false},
                      SignatureCase{"SmallAt8192", 32768, {{8192, "AB"}}, false},
                      SignatureCase{"SmallAt24576", 32768, {{24576, "AB"}}, false},
                      SignatureCase{"LargerAt8192", 32769, {{8192, "AB"}}, true},
                      SignatureCase{"At32768", 32770, {{32768, "AB"}}, true},
                      SignatureCase{"LastBoundaryFits", 40962, {{40960, "AB"}}, true},
                      SignatureCase{"OffBoundary", 40000, {{8193, "AB"}}, false},
                      SignatureCase{"ANotFollowedByB", 40000, {{8192, "AC"}, {16384, "AA"}}, false},
                      SignatureCase{"LastBoundaryOfFirstMiB", 2 * MIB, {{1040384, "AB"}}, true},
                      SignatureCase{"BeyondFirstMiB", 2 * MIB, {{MIB, "AB"}}, false}),
    [](const ::testing::TestParamInfo<SignatureCase>& info) { return info.param.label; });

// An 8.3 name whose stored bytes cannot be told is never guessed at: the
// image is refused, the folder left out, each with a line of its own that
// names it as the file system does, and nothing of either is read. The
// card's own bytes are taken as they are.
TEST(RomScan, AShortNameThatCannotBeReadExactlyIsRefused) {
  // Five entries, of which one can be accepted. Each refused image holds "AB", so its signature
  // cannot be the reason it is missing from the table.
  MemoryFileSystem fs;
  fs.add_file("/card/Caf\u00e9.rom", "AB", "CAF\x90.ROM");
  fs.add_file("/card/Cr\u00eape.rom", "AB");
  fs.make_short_name_inexact("/card/Cr\u00eape.rom");
  fs.add_file("/card/\u0411\u043e\u0439.rom", "AB");
  fs.make_short_name_inexact("/card/\u0411\u043e\u0439.rom");
  fs.add_file("/card/Ol\u00e9/In.rom", "AB");
  fs.make_short_name_inexact("/card/Ol\u00e9");
  // Longer than any 8.3 name: cut, it would name another file.
  fs.add_file("/card/Long.rom", "AB", "ABCDEFGHIJKL.ROM");

  ScanRun scan(fs);
  scan.context.input.options.check_signature = true;
  scan.run("/card");
  EXPECT_EQ(scan.short_paths(), std::multiset<std::string>{"CAF\x90.ROM"});
  EXPECT_EQ(scan.lines(), (std::multiset<std::string>{
                              "rejected (8.3 name cannot be read exactly): Cr\u00eape.rom",
                              "rejected (8.3 name cannot be read exactly): \u0411\u043e\u0439.rom",
                              "rejected (8.3 name cannot be read exactly): Long.rom",
                              "skipped folder whose 8.3 name cannot be read exactly: Ol\u00e9"}));
  // Three images and one folder; a refused folder counts once, whatever it holds.
  EXPECT_EQ(scan.context.outcome.rejected_count(), 4);
  EXPECT_EQ(scan.context.outcome.rejected_files, 3);
  EXPECT_EQ(scan.context.outcome.skipped_folders, 1);
  // The single open is the signature test of the accepted image. The name is judged first, so a
  // refused image is never opened.
  EXPECT_EQ(fs.calls(MemoryFileSystem::Op::open_read), 1);
  // They are there, under 8.3 names not known: their lines stay, those of
  // the names known were looked at.
  const ScanCoverage& coverage = scan.context.outcome.coverage;
  EXPECT_FALSE(coverage.looked_at("CREPE~1.ROM"));
  EXPECT_FALSE(coverage.looked_at("OLE~1\\IN.ROM"));
  EXPECT_TRUE(coverage.looked_at("CAF\x90.ROM"));

  // A log that keeps no rejections still has them counted.
  ScanRun unlogged(fs);
  // The filter drops lines of the kind rejected. The line for the folder is of another kind and
  // still arrives, which shows that the count and the coverage do not hang on what the log keeps.
  unlogged.context.input.options.check_signature = true;
  unlogged.context.input.log =
      LogSink(unlogged.log.sink(), [](LogKind kind) { return kind != LogKind::rejected; });
  unlogged.run("/card");
  EXPECT_EQ(
      unlogged.log.lines,
      std::vector<std::string>{"skipped folder whose 8.3 name cannot be read exactly: Ol\u00e9"});
  EXPECT_EQ(unlogged.context.outcome.rejected_files, 3);
  EXPECT_EQ(unlogged.context.outcome.inexact_names, scan.context.outcome.inexact_names);
  EXPECT_FALSE(unlogged.context.outcome.coverage.looked_at("CREPE~1.ROM"));
}

// Short paths and log lines are built from separate prefixes: the 8.3 one leads to
// "ROMS\LONGFO~1\...", the long one to "Roms\Long Folder\...".
TEST(RomScan, AlternateNamesMakeTheShortPath) {
  MemoryFileSystem fs;
  fs.add_folder("/card/ROMS/Long Folder", "LONGFO~1");
  fs.add_file("/card/ROMS/Long Folder/My Game.rom", "x", "MYGAME~1.ROM");
  // The alternate name is in small letters on purpose, to show further down that it enters the
  // table unchanged.
  fs.add_file("/card/ROMS/Long Folder/other game.rom", "x", "othergam.rom");
  fs.add_file("/card/ROMS/Long Folder/\u30B2\u30FC\u30E0.rom", "AB", "GAME~1.ROM");
  fs.add_folder("/card/ROMS/\u30B2\u30FC\u30E0");

  ScanRun scan(fs);
  scan.context.input.options.check_signature = true;
  scan.run("/card/ROMS", "ROMS", "Roms");
  // Of the three images in the folder only this one starts with "AB"; the other two hold a single
  // "x" and are rejected.
  EXPECT_EQ(scan.short_paths(), std::multiset<std::string>{"ROMS\\LONGFO~1\\GAME~1.ROM"});
  // Names outside Windows-1252: the display name as the listing converted
  // them, the log as the file system gives them.
  EXPECT_EQ(display_name_of(*scan.find("ROMS\\LONGFO~1\\GAME~1.ROM")), "???.rom");
  EXPECT_EQ(scan.lines(), (std::multiset<std::string>{
                              "rejected (no AB signature): Roms\\Long Folder\\My Game.rom",
                              "rejected (no AB signature): Roms\\Long Folder\\other game.rom",
                              "skipped folder without 8.3 name: Roms\\\u30B2\u30FC\u30E0"}));

  // A name the file system gives is its stored bytes: nothing is raised.
  ScanRun unsigned_scan(fs);
  unsigned_scan.run("/card/ROMS", "ROMS", "Roms");
  EXPECT_EQ(
      unsigned_scan.short_paths(),
      (std::multiset<std::string>{"ROMS\\LONGFO~1\\GAME~1.ROM", "ROMS\\LONGFO~1\\MYGAME~1.ROM",
                                  "ROMS\\LONGFO~1\\othergam.rom"}));
  EXPECT_EQ(display_name_of(*unsigned_scan.find("ROMS\\LONGFO~1\\MYGAME~1.ROM")), "My Game.rom");
  // The lines below the folder without a name may be any but its neighbour's.
  const ScanCoverage& coverage = unsigned_scan.context.outcome.coverage;
  EXPECT_FALSE(coverage.looked_at("ROMS\\GAME~2\\X.ROM"));
  EXPECT_TRUE(coverage.looked_at("ROMS\\LONGFO~1\\GONE.ROM"));
  EXPECT_TRUE(coverage.looked_at("ROMS\\GONE.ROM"));
}

// A failed listing costs only the folder concerned: the images beside it and in the next folder
// are still taken, and the failure counts as neither a rejected file nor a skipped folder.
TEST(RomScan, AFolderThatCannotBeListedIsLoggedAndTheScanGoesOn) {
  MemoryFileSystem fs;
  fs.add_file("/card/A.ROM", "");
  fs.add_folder("/card/Sub");
  fs.add_file("/card/Sub/S.ROM", "");
  fs.add_file("/card/B.ROM", "");
  fs.add_folder("/card/Next");
  fs.add_file("/card/Next/N.ROM", "");
  fs.fail(Op::list, "/card/Sub");

  ScanRun scan(fs);
  scan.run("/card");
  EXPECT_EQ(scan.short_paths(), (std::multiset<std::string>{"A.ROM", "B.ROM", "NEXT\\N.ROM"}));
  EXPECT_EQ(scan.lines(), std::multiset<std::string>{"cannot read folder (" +
                                                     os_error_text(MEMORY_FAILURE) + "): Sub"});
  EXPECT_EQ(scan.log.subjects[0].kind, LogKind::cannot_read);
  EXPECT_EQ(scan.log.subjects[0].reason, os_error_text(MEMORY_FAILURE));
  EXPECT_EQ(scan.context.outcome.rejected_count(), 0);
  // Its lines were not looked at; those of its neighbours were.
  EXPECT_FALSE(scan.context.outcome.coverage.looked_at("SUB\\S.ROM"));
  // SUB2 begins with the letters of the unread folder SUB. Coverage must compare whole parts of a
  // path, or this neighbour would be taken for unread as well.
  EXPECT_TRUE(scan.context.outcome.coverage.looked_at("SUB2\\S.ROM"));
  EXPECT_TRUE(scan.context.outcome.coverage.looked_at("GONE.ROM"));

  // The start folder itself is missing here. The log names it by its long prefix, and as "(root)"
  // when that is empty, since a line without a name would say nothing.
  const struct {
    const char* long_prefix;
    const char* line;
  } roots[] = {{"", "cannot read folder: (root)"},
               {"Roms\\Mine", "cannot read folder: Roms\\Mine"}};
  for (const auto& root : roots) {
    ScanRun missing(fs);
    missing.run("/card/missing", "", root.long_prefix);
    EXPECT_EQ(missing.lines(), std::multiset<std::string>{root.line});
    EXPECT_EQ(missing.context.outcome.rejected_count(), 0);
  }
}

// The image has "AB" at two places, so a failure that passes leaves the second place to find. A
// failure that stays leaves none, and the line then gives the system's reason instead of "no AB
// signature".
TEST(RomScan, APlaceThatCannotBeReadHoldsNoSignature) {
  const struct {
    const char* label;
    Op op;
    // How many calls fail before they work again; -1 makes all of them fail.
    int times;
    bool passes;
  } cases[] = {
      {"open fails", Op::open_read, -1, false},
      {"every read fails", Op::read, -1, false},
      // Only the read at offset 0 fails; the one at 16384 still finds "AB".
      {"first read fails", Op::read, 1, true},
      {"first open fails", Op::open_read, 1, true},
  };
  const std::string unreadable =
      "rejected (cannot read: " + os_error_text(MEMORY_FAILURE) + "): X.ROM";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryFileSystem fs;
    // 16384 + 2 bytes, so the second "AB" just fits at the end.
    std::string image(16386, '\0');
    image.replace(0, 2, "AB");
    image.replace(16384, 2, "AB");
    fs.add_file("/card/X.ROM", image);
    fs.fail(c.op, "/card/X.ROM", c.times);
    ScanRun scan(fs);
    scan.context.input.options.check_signature = true;
    scan.run("/card");
    EXPECT_EQ(scan.table.count(), c.passes ? 1u : 0u);
    EXPECT_EQ(scan.context.outcome.rejected_count(), c.passes ? 0 : 1);
    // An image whose signature could not be read is there: its line stays.
    EXPECT_EQ(scan.lines(),
              c.passes ? std::multiset<std::string>{} : std::multiset<std::string>{unreadable});
    // An accepted image was looked at. One rejected because it could not be read counts as not
    // looked at, unlike one that was read and had no signature.
    EXPECT_EQ(scan.context.outcome.coverage.looked_at("X.ROM"), c.passes);
  }
}

// Guards the cost of the search: a readable image is opened once for all places, not once for each
// boundary.
TEST(RomScan, TheBoundarySearchOpensTheImageOnce) {
  // 2 MiB without "AB": the three fixed places, then every boundary of the
  // first MiB. An image that cannot be opened is tried once at each fixed
  // place and once for the whole search.
  const struct {
    const char* label;
    bool openable;
    int opens;
  } cases[] = {{"readable", true, 1}, {"cannot be opened", false, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryFileSystem fs;
    fs.add_sized_file("/card/X.ROM", 2 * MIB);
    if (!c.openable) fs.fail(Op::open_read, "/card/X.ROM");
    ScanRun scan(fs);
    scan.context.input.options.check_signature = true;
    scan.run("/card");
    EXPECT_EQ(scan.table.count(), 0u);
    const std::string reason =
        c.openable ? "no AB signature" : "cannot read: " + os_error_text(MEMORY_FAILURE);
    EXPECT_EQ(scan.lines(), std::multiset<std::string>{"rejected (" + reason + "): X.ROM"});
    EXPECT_EQ(fs.calls(Op::open_read), c.opens);
  }
}

// Both images hold "AB" and would pass the signature test, so only their names can reject them.
TEST(RomScan, ImagesRejectedForTheirNameAreNotRead) {
  MemoryFileSystem fs;
  fs.add_file("/card/My Game.rom", "AB");
  // Three folders of 8 letters with their separators make 27, and "ABCD.ROM" adds 8: 35
  // characters, over the limit of 31.
  fs.add_folder("/card/ABCDEFGH/ABCDEFGH/ABCDEFGH");
  fs.add_file("/card/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCD.ROM", "AB");
  ScanRun scan(fs);
  scan.context.input.options.check_signature = true;
  scan.run("/card");
  EXPECT_EQ(scan.lines(),
            (std::multiset<std::string>{
                "rejected (no 8.3 name): My Game.rom",
                "rejected (8.3 path longer than 31): ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCD.ROM"}));
  EXPECT_EQ(scan.context.outcome.rejected_count(), 2);
  // The tests of the name come before the signature test, which spares opening files that are
  // refused anyway.
  EXPECT_EQ(fs.calls(Op::open_read), 0);
}

// "Long Folder" has no 8.3 name and would give a line if sub-folders were considered. With the
// option off, folders are passed over before that question comes up.
TEST(RomScan, WithoutSubfoldersNoFolderIsEnteredOrCounted) {
  MemoryFileSystem fs;
  fs.add_file("/card/A.ROM", "");
  fs.add_file("/card/SUB/B.ROM", "");
  fs.add_file("/card/Long Folder/C.ROM", "");
  ScanRun scan(fs);
  scan.context.input.options.subfolders = false;
  scan.run("/card");
  EXPECT_EQ(scan.short_paths(), std::multiset<std::string>{"A.ROM"});
  EXPECT_TRUE(scan.log.lines.empty());
  EXPECT_EQ(scan.context.outcome.rejected_count(), 0);
}

// Whole KiB, rounded up: 1024 bytes give 1 and 1025 give 2. The limit is 65535 * 1024 = 67107840
// bytes; one byte more would round to 65536 and is held at 65535. The last size, 2^40, does not
// fit in 32 bits and would come out as 0 if it were cut to them.
TEST(RomScan, SizeInKibIsRoundedUpAndCapped) {
  const std::pair<std::uint64_t, int> cases[] = {{0, 0},
                                                 {1, 1},
                                                 {1024, 1},
                                                 {1025, 2},
                                                 {67107840, 65535},
                                                 {67107841, 65535},
                                                 {1ULL << 40, 65535}};
  MemoryFileSystem fs;
  std::map<std::string, int> expected;
  int n = 0;
  for (const auto& [size, kib] : cases) {
    // The counter gives each size a name of its own, which is also the key that pairs the expected
    // with the found size.
    const std::string name = numbered("S%d.ROM", n++);
    fs.add_sized_file("/card/" + widen(name), size);
    expected[name] = kib;
  }
  ScanRun scan(fs);
  scan.run("/card");
  std::map<std::string, int> found;
  for (const RomEntry& e : scan.table.entries) found[e.short_path] = e.size_kib;
  EXPECT_EQ(found, expected);
}

// The size field holds at most 65535 KiB: a larger image is listed at that,
// and the log says so.
TEST(RomScan, AnImageLargerThanTheListCanSayIsLoggedAndListedAtTheLimit) {
  // EDGE.ROM is exactly at the limit and must give no line. OVER.ROM is one byte larger, and 5 GiB
  // are 5 * 1024 * 1024 = 5242880 KiB; the line gives the true size beside the one listed.
  MemoryFileSystem fs;
  fs.add_sized_file("/card/EDGE.ROM", 67107840);
  fs.add_sized_file("/card/OVER.ROM", 67107841);
  fs.add_sized_file("/card/Huge.rom", 5ULL << 30);
  ScanRun scan(fs);
  scan.run("/card");
  EXPECT_EQ(scan.table.count(), 3u);
  for (const RomEntry& e : scan.table.entries) EXPECT_EQ(e.size_kib, 65535) << e.short_path;
  EXPECT_EQ(scan.lines(), (std::multiset<std::string>{
                              "size over 65535 KiB (65536 KiB), listed as 65535 KiB: OVER.ROM",
                              "size over 65535 KiB (5242880 KiB), listed as 65535 KiB: Huge.rom"}));
  for (const auto& subject : scan.log.subjects) EXPECT_EQ(subject.kind, LogKind::oversized);
  // An oversized image is logged but accepted, so it does not count as rejected.
  EXPECT_EQ(scan.context.outcome.rejected_count(), 0);
}

// Only a plain file is an image, with or without the signature test; one that
// is there but cannot be looked at is rejected with the system's reason and
// its line stays.
TEST(RomScan, OnlyPlainFilesThatCanBeLookedAtAreImages) {
  const std::string unreadable =
      "rejected (cannot read: " + os_error_text(MEMORY_FAILURE) + "): LOCKED.ROM";
  for (const bool check_signature : {false, true}) {
    SCOPED_TRACE(check_signature);
    MemoryFileSystem fs;
    fs.add_file("/card/GAME.ROM", "AB");
    fs.add_special("/card/PIPE.ROM");
    fs.add_file("/card/LOCKED.ROM", "AB");
    // Asking what kind of file this is fails, which happens with and without the signature test;
    // the image is therefore refused in both rounds.
    fs.fail(Op::kind, "/card/LOCKED.ROM");
    ScanRun scan(fs);
    scan.context.input.options.check_signature = check_signature;
    scan.run("/card");
    EXPECT_EQ(scan.short_paths(), std::multiset<std::string>{"GAME.ROM"});
    EXPECT_EQ(scan.lines(),
              (std::multiset<std::string>{"rejected (not a regular file): PIPE.ROM", unreadable}));
    EXPECT_EQ(scan.context.outcome.rejected_count(), 2);
    // The pipe was looked at and found to be no image, so coverage includes it. The locked file
    // might be one, so coverage must not.
    EXPECT_TRUE(scan.context.outcome.coverage.looked_at("PIPE.ROM"));
    EXPECT_FALSE(scan.context.outcome.coverage.looked_at("LOCKED.ROM"));
  }
}

// A display name holds 95 characters. With ".rom" taking 4, 91 are left for the start: 91 letters
// fit whole, and of 92 the last is dropped. The third name has two dots, and only what follows the
// last one is kept as the extension.
TEST(RomScan, LongNamesAreCutToTheirStartAndExtension) {
  const struct {
    std::string long_name;
    std::string display_name;
  } cases[] = {
      {std::string(91, 'a') + ".rom", std::string(91, 'a') + ".rom"},
      {std::string(92, 'b') + ".Rom", std::string(91, 'b') + ".Rom"},
      {std::string(150, 'c') + "." + std::string(40, 'd') + ".ROM", std::string(91, 'c') + ".ROM"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    // The alternate name is needed for the image to be accepted at all, as these long names are no
    // 8.3 names.
    fs.add_file("/card/" + widen(c.long_name), "", "LONG~1.ROM");
    ScanRun scan(fs);
    scan.run("/card");
    ASSERT_EQ(scan.table.count(), 1u);
    const RomEntry& e = scan.table.entries[0];
    EXPECT_EQ(display_name_of(e), c.display_name);
    // The terminator must stand right after the 95th character, also when the name fills the
    // field.
    EXPECT_EQ(e.display_name[95], '\0');
  }
}

// Records the records taken up at each cancel check, and stops at the given
// call (none when 0).
struct CancelRun : ScanRun {
  // The check holds a pointer to this object, so a CancelRun must stay where it was made: a copy
  // would still record into the first one. A stop_at_call of 0 never matches, because the call is
  // recorded before the comparison and the number is then at least 1.
  CancelRun(FileSystem& fs, int stop_at_call) : ScanRun(fs) {
    context.input.cancel_check = [this, stop_at_call] {
      calls.push_back(context.outcome.entry_counter);
      return static_cast<int>(calls.size()) == stop_at_call;
    };
  }
  std::vector<int> calls;
};

// 200 records in all: three folders and 197 files spread over them.
void add_tree_of_200_records(MemoryFileSystem& fs) {
  // 70 + 70 + 57 = 197 files, and the three folders are records too. No folder holds a multiple of
  // 64, so a count that started afresh in each folder would show.
  const std::pair<const char*, int> folders[] = {
      {"/card/F1/", 70}, {"/card/F2/", 70}, {"/card/F3/", 57}};
  for (const auto& [folder, files] : folders)
    for (int i = 0; i < files; ++i) {
      fs.add_file(folder + widen(numbered("N%d.ROM", i)), "");
    }
}

TEST(RomScanCancel, IsAskedBeforeEvery64thRecordOfTheWholeScan) {
  MemoryFileSystem fs;
  add_tree_of_200_records(fs);
  CancelRun scan(fs, 0);
  scan.run("/card");
  // The count is raised before the check is asked, so the first call sees 1 and the others follow
  // 64 apart, across folder borders: 1 + 3 * 64 = 193, and the next would be 257, past the 200
  // records.
  EXPECT_EQ(scan.calls, (std::vector<int>{1, 65, 129, 193}));
  EXPECT_EQ(scan.context.outcome.entry_counter, 200);
  EXPECT_FALSE(scan.context.outcome.cancelled);
  EXPECT_EQ(scan.table.count(), 197u);
}

// The counter moves only while a check is set; the scan itself takes the same 197 images either
// way.
TEST(RomScanCancel, WithoutACheckNothingIsCounted) {
  MemoryFileSystem fs;
  add_tree_of_200_records(fs);
  ScanRun scan(fs);
  scan.run("/card");
  EXPECT_EQ(scan.context.outcome.entry_counter, 0);
  EXPECT_EQ(scan.table.count(), 197u);
}

TEST(RomScanCancel, StoppingAtOnceAddsNothing) {
  MemoryFileSystem fs;
  fs.add_file("/card/A.ROM", "");
  CancelRun scan(fs, 1);
  scan.run("/card");
  EXPECT_TRUE(scan.context.outcome.cancelled);
  // The record was counted before the check said stop, but it was not processed, hence 1 here and
  // an empty table.
  EXPECT_EQ(scan.context.outcome.entry_counter, 1);
  EXPECT_EQ(scan.table.count(), 0u);

  // A scan that is already cancelled does not even list its folder.
  const int listed = fs.calls(Op::list);
  // The same context is used again, and its cancelled flag is still set; the second run must leave
  // both the file system and the counter alone.
  scan.run("/card");
  EXPECT_EQ(fs.calls(Op::list), listed);
  EXPECT_EQ(scan.context.outcome.entry_counter, 1);
}

TEST(RomScanCancel, StopsEveryLevelAndKeepsWhatWasAccepted) {
  MemoryFileSystem fs;
  add_tree_of_200_records(fs);
  // The second call comes at record 65, inside a sub-folder, so the stop has to pass up through
  // the levels above it.
  CancelRun scan(fs, 2);
  scan.run("/card");
  EXPECT_TRUE(scan.context.outcome.cancelled);
  EXPECT_EQ(scan.context.outcome.entry_counter, 65);
  // 64 records were taken up; the folders among them hold the rest.
  std::size_t folders_taken = 0;
  // Counts each folder once, by the first image found under it. If F1 is listed first, it is
  // record 1 and records 2 to 64 are 63 of its images: one folder taken, and 64 - 1 = 63 entries.
  for (const char* folder : {"F1\\", "F2\\", "F3\\"})
    for (const RomEntry& e : scan.table.entries)
      if (std::string(e.short_path).starts_with(folder)) {
        ++folders_taken;
        break;
      }
  EXPECT_EQ(scan.table.count(), 64u - folders_taken);
  expect_scan_indexes_are_positions(scan.table);
}

// Back and Twin lead to the start folder and Self to the folder it lies in; all three are on the
// way down and would repeat without end. Side leads to a folder that is not on that way, so it is
// entered, although the scan reaches that folder by its own name as well.
TEST(RomScan, LinkedFoldersThatLeadBackUpThePathAreNotEntered) {
  MemoryFileSystem fs;
  fs.add_file("/card/R.ROM", "");
  fs.add_file("/card/Sub/S.ROM", "");
  fs.add_folder_link("/card/Sub/Back", "/card");
  fs.add_folder_link("/card/Sub/Twin", "/card");
  fs.add_folder_link("/card/Sub/Self", "/card/Sub");
  fs.add_file("/card/Other/O.ROM", "");
  // A link elsewhere is a folder like any other.
  fs.add_folder_link("/card/Sub/Side", "/card/Other");

  ScanRun scan(fs);
  // Far above the few records of this tree, so only a scan caught in a loop could come near it.
  scan.limit_records(10000);
  scan.run("/card");
  expect_links_outcome(scan);
}

// A range that runs over the end gives what there is: offset 8 of 10 bytes yields 2 of the 4 asked
// for. An offset at or past the end yields 0, which is no failure; -1 is kept for a file that
// cannot be opened or read.
TEST(ReadFileRange, ReadsWhatLiesAtTheOffset) {
  TempFolder dir;
  dir.write("data.bin", "0123456789");
  const struct {
    std::int32_t offset;
    int length;
    int result;
    std::string bytes;
  } cases[] = {{0, 4, 4, "0123"}, {8, 4, 2, "89"}, {10, 4, 0, ""}, {20, 4, 0, ""}};
  for (const auto& c : cases) {
    // Zeroed and longer than any range read here, so the bytes are followed by a NUL and compare
    // as a string, an empty one when nothing was read.
    char buffer[8] = {};
    EXPECT_EQ(read_file_range(dir.native("data.bin"), c.offset, buffer, c.length, os_file_system()),
              c.result);
    EXPECT_EQ(std::string(buffer), c.bytes);
  }
  char buffer[4];
  EXPECT_EQ(read_file_range(dir.native("missing.bin"), 0, buffer, 4, os_file_system()), -1);

  MemoryFileSystem fs;
  fs.add_file("/card/X.ROM", "AB");
  fs.fail(Op::read, "/card/X.ROM");
  EXPECT_EQ(read_file_range("/card/X.ROM", 0, buffer, 2, fs), -1);
}

}  // namespace
}  // namespace quorbel
