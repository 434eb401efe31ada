// The launcher's two files in the program folder: the check, after a write,
// that the system gave each its own 8.3 name.
#include "list_builder/program_files.h"

#include <gtest/gtest.h>

#include "support/collected_log.h"
#include "support/memory_file_system.h"
#include "support/run_test_files.h"

namespace quorbel {
namespace {

using testing::CollectedLog;
using testing::MemoryFileSystem;

TEST(LauncherShortNames, AWarningForAFileWithoutItsOwn83Name) {
  const struct {
    const char* what;
    const char* list_short_name;
    const char* favourites_short_name;
    std::vector<std::string> warnings;
  } cases[] = {
      {"both their own", "ROMLIST.LCH", "VRAX.FAV", {}},
      // What a FUSE FAT driver gave a list it wrote.
      {"the list as ~1",
       "~1",
       "VRAX.FAV",
       {"WARNING: romList.lch has the 8.3 name ~1, not ROMLIST.LCH: the launcher "
        "cannot open it (write it where the card is mounted as vfat, or on Windows)"}},
      {"both with other names",
       "ROMLIS~1.LCH",
       "VRAXFA~1",
       {"WARNING: romList.lch has the 8.3 name ROMLIS~1.LCH, not ROMLIST.LCH: the launcher cannot "
        "open it "
        "(write it "
        "where the card is mounted as vfat, or on Windows)",
        "WARNING: VRAX.FAV has the 8.3 name VRAXFA~1, not VRAX.FAV: the launcher cannot open it "
        "(write it "
        "where the "
        "card is mounted as vfat, or on Windows)"}},
      // A system that tells no 8.3 names: nothing to check.
      {"no 8.3 names told", "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.add_folder("/card");
    fs.add_file("/card/romList.lch", "list", c.list_short_name);
    fs.add_file("/card/VRAX.FAV", "favourites", c.favourites_short_name);
    CollectedLog log;
    const auto card = fs.open_folder("/card");
    const LauncherFiles files = read_launcher_files(**card);
    EXPECT_EQ(warn_at_launcher_short_names(**card, files, log.sink()),
              static_cast<int>(c.warnings.size()));
    EXPECT_EQ(log.lines, c.warnings);
  }
}

// The files as the folder spells them; a favourites file that is not there
// is not looked for.
TEST(LauncherShortNames, TheFilesUnderTheirOwnSpelling) {
  MemoryFileSystem fs;
  fs.add_folder("/card");
  fs.add_file("/card/ROMLIST.LCH", "list", "~1");
  fs.add_file("/card/other.fav", "x", "~2");
  CollectedLog log;
  const auto card = fs.open_folder("/card");
  const LauncherFiles files = read_launcher_files(**card);
  EXPECT_EQ(warn_at_launcher_short_names(**card, files, log.sink()), 1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].substr(0, 42), "WARNING: ROMLIST.LCH has the 8.3 name ~1, ");
  EXPECT_EQ(log.subjects[0].kind, LogKind::warning);
  EXPECT_EQ(log.subjects[0].path, "ROMLIST.LCH");
}

// The lock is taken on the folder opened; a folder put at its path since
// (the card moved away, a link to another in its place) ends the run before
// anything is read or written.
TEST(ProgramDirLock, AFolderReplacedAtItsPathEndsTheRun) {
  MemoryFileSystem fs;
  fs.add_file("/card/romList.lch", "list");
  fs.add_file("/other/romList.lch", "other list");
  auto card = fs.open_folder("/card");
  ASSERT_TRUE(card);
  CollectedLog log;
  EXPECT_TRUE(lock_program_dir("/card", **card, log.sink(), fs));
  fs.remove("/card");
  fs.add_folder_link("/card", "/other");
  const auto replaced = lock_program_dir("/card", **card, log.sink(), fs);
  EXPECT_EQ(replaced.status().fault(), Fault::not_written);
  EXPECT_EQ(replaced.status().detail(), FOLDER_REPLACED);
  EXPECT_EQ(log.lines, std::vector<std::string>{"cannot write " + testing::native("/card") +
                                                ": folder moved or replaced during the run"});
  EXPECT_EQ(log.subjects[0].kind, LogKind::cannot_write);
}

// Each file read is checked once as a file of its kind, and known whole only
// when it is one: a later reader trusts that and sums nothing again.
TEST(LauncherFilesRead, AreKnownWholeOnlyWhenTheyAre) {
  const std::string list = testing::list_file({{26, "R\\ZAP.ROM", 1, "Zap"}});
  const ByteBuffer encoded = encode_line_record(
      std::vector<LineRecord>{{"R\\ZAP.ROM", "Zap", "zap.rom", 1024, 7, NameOrigin::typed, 0, ""}});
  const std::string record(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  std::string flipped = record;
  flipped.back() ^= 0x01;
  const struct {
    const char* what;
    std::optional<std::string> list, record;
    bool list_whole, record_whole;
  } cases[] = {
      {"both whole", list, record, true, true},
      {"the list cut short", list.substr(0, list.size() - 2), record, false, true},
      {"the record's checksum changed", list, flipped, true, false},
      {"an empty list, no record", std::string(), std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.add_folder("/card");
    if (c.list) fs.add_file("/card/romList.lch", *c.list);
    if (c.record) fs.add_file("/card/QUORBEL.REC", *c.record);
    const auto card = fs.open_folder("/card");
    const LauncherFiles files = read_launcher_files(**card);
    EXPECT_EQ(files.list.whole, c.list_whole);
    EXPECT_EQ(files.record.whole, c.record_whole);
    EXPECT_FALSE(files.favourites.whole);
  }
}

}  // namespace
}  // namespace quorbel
