// Why images have no 8.3 name, said once from what the folder lies on; and
// the guard of the old list's lines beside them.
#include "list_builder/missing_short_names.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "list_builder/build_run.h"
#include "support/collected_log.h"
#include "support/launcher_files.h"
#include "support/memory_file_system.h"

namespace quorbel {
namespace {

using testing::CollectedLog;
using testing::MemoryFileSystem;

// The two flags choose the wording that the table below expects. Neither set gives "no 8.3 names
// on this file system", fat alone "the system shows no 8.3 names of this FAT volume",
// gives_short_names alone "8.3 names are off on this volume". With both set nothing is said.
FolderVolume volume(const char* file_system, bool fat, bool gives_short_names) {
  FolderVolume v;
  v.file_system = file_system;
  v.fat = fat;
  v.gives_short_names = gives_short_names;
  return v;
}

// Each case pairs a volume and its counts with the full text of the line, so a change of wording
// must be made here too. The advice differs for the two volumes without FAT or 8.3 names: ext4 is
// taken for a copy of the card, exFAT, in either spelling, for a card to be formatted anew.
TEST(MissingShortNames, SaysWhyOnceWithWhatToDo) {
  const struct {
    const char* what;
    std::optional<FolderVolume> volume;
    UnnamedCount unnamed;
    int left_out;
    const char* line;  // null: nothing said
  } cases[] = {
      {"a copy on ext4",
       volume("ext4", false, false),
       {3, 0},
       3,
       "no 8.3 names on this file system (ext4): 3 images left without one; run on the card "
       "itself, mounted "
       "as vfat, rather than a copy"},
      {"exFAT, and a folder",
       volume("exfat", false, false),
       {1, 1},
       2,
       "no 8.3 names on this file system (exfat): 1 image and 1 folder left without one; the "
       "launcher needs a "
       "card formatted FAT16 or FAT32"},
      {"exFAT on Windows",
       volume("exFAT", false, false),
       {2, 0},
       2,
       "no 8.3 names on this file system (exFAT): 2 images left without one; the launcher needs a "
       "card "
       "formatted FAT16 or FAT32"},
      {"a FUSE FAT driver",
       volume("fuse.fusefat", true, false),
       {2, 3},
       5,
       "the system shows no 8.3 names of this FAT volume (fuse.fusefat): 2 images and 3 folders "
       "left "
       "without one; mount the card with the system's own vfat driver"},
      {"NTFS with short names off",
       volume("NTFS", false, true),
       {4, 0},
       4,
       "8.3 names are off on this volume (NTFS): 4 images left without one; run on the card itself "
       "rather "
       "than a copy"},
      // FAT gives every entry its name: one without is no fault of the file system.
      {"vfat", volume("vfat", true, true), {2, 0}, 0, nullptr},
      {"not known", std::nullopt, {2, 0}, 0, nullptr},
      {"nothing unnamed", volume("ext4", false, false), {0, 0}, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.add_folder("/card/ROMS");
    fs.set_volume(c.volume);
    CollectedLog log;
    // The count given back is images plus folders when the file system is the reason, so {2, 3} on
    // the FUSE driver gives 5. For vfat, {2, 0} gives 0 although two images were unnamed.
    EXPECT_EQ(explain_missing_short_names(fs, "/card/ROMS", "Roms", c.unnamed, log.sink()).total(),
              c.left_out);
    // A silent case has no subject to look at, and reading subjects[0] below would run past the
    // end of an empty vector.
    if (c.line == nullptr) {
      EXPECT_TRUE(log.lines.empty());
      continue;
    }
    // Comparing the whole vector also proves that the line is said once. A mismatch ends the test
    // here, before subjects[0] is read.
    ASSERT_EQ(log.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(log.subjects[0].kind, LogKind::no_short_names);
    EXPECT_EQ(log.subjects[0].path, "Roms");
    // The volume can be read without a test, since each case that expects a line has one.
    EXPECT_EQ(log.subjects[0].reason, c.volume->file_system);
  }
}

// A copy of the card on a disk without 8.3 names, with the list made on the
// card: its line of the long-named image would go.
class UnnamedBesideTheOldList : public ::testing::Test {
 protected:
  // GALAGA.ROM fits 8.3 as it is, while "My Game.rom" is added without a short name. The list's
  // line for MYGAME~1.ROM therefore matches no image found: one line to remove beside one image
  // unnamed, the 1 and 1 that the tests expect.
  UnnamedBesideTheOldList() {
    fs.set_volume(volume("ext4", false, false));
    fs.add_file("/card/ROMS/GALAGA.ROM", "AB");
    fs.add_file("/card/ROMS/My Game.rom", "AB");
    old_list = testing::list_file(
        {{7, "ROMS\\GALAGA.ROM", 1, "Galaga"}, {20, "ROMS\\MYGAME~1.ROM", 1, "Typed"}});
    fs.add_file("/card/romList.lch", old_list);
    request.program_dir = "/card";
    request.scan_subpath = "ROMS";
  }
  // Only the fault comes back; the report and the log stay in the fixture. The log gathers the
  // lines of successive runs, which is why the tests look at its last one.
  Fault run() { return build_rom_list(request, report, log.sink(), {}, fs).fault(); }

  MemoryFileSystem fs;
  std::string old_list;
  BuildRequest request;
  BuildReport report;
  CollectedLog log;
};

// A refusal must come before the first write: the list keeps its bytes and no ".bak" appears. The
// counters start at 0, so the expected pair (1, 1) also shows that the question was put.
TEST_F(UnnamedBesideTheOldList, IsAskedAndNoWritesNothing) {
  int asked_removed = 0, asked_unnamed = 0;
  request.confirm_removing_beside_unnamed = [&](int removed, int unnamed) {
    asked_removed = removed;
    asked_unnamed = unnamed;
    return false;
  };
  EXPECT_EQ(run(), Fault::refused);
  EXPECT_EQ(std::make_pair(asked_removed, asked_unnamed), std::make_pair(1, 1));
  EXPECT_EQ(log.lines.back(),
            "nothing written: 1 image has no 8.3 name on this file system, and the run would "
            "remove 1 line of "
            "romList.lch");
  EXPECT_EQ(log.subjects.back().kind, LogKind::nothing_written);
  EXPECT_EQ(fs.contents("/card/romList.lch"), old_list);
  EXPECT_EQ(fs.kind("/card/romList.lch.bak"), PathKind::missing);
  EXPECT_FALSE(report.list_written);
}

// The same refusing answer that ends a real run with Fault::refused leaves a preview at
// Fault::none, with a line that says where it would stop.
TEST_F(UnnamedBesideTheOldList, APreviewSaysWhereItWouldStopAndForceWrites) {
  request.opt_preview = 1;
  request.confirm_removing_beside_unnamed = [](int, int) { return false; };
  EXPECT_EQ(run(), Fault::none);
  EXPECT_EQ(log.subjects.back().kind, LogKind::would_stop);
  EXPECT_EQ(log.lines.back(),
            "a real run would stop here: 1 image has no 8.3 name on this file system, and the run "
            "would remove "
            "1 line of romList.lch");
  request.opt_preview = 0;
  request.confirm_removing_beside_unnamed = nullptr;  // as with --force
  EXPECT_EQ(run(), Fault::none);
  EXPECT_TRUE(report.list_written);
  // The backup equal to the first list also shows that the preview before it had left the list
  // alone.
  EXPECT_EQ(fs.contents("/card/romList.lch.bak"), old_list);
}

// Where nothing is removed, or the file system is not why, nobody is asked.
TEST_F(UnnamedBesideTheOldList, IsNotAskedWhereNoLineGoesOrFatGaveTheNames) {
  // The callback notes the call and consents, so a question put by mistake would not stop the run
  // but would show in the last check.
  bool asked = false;
  request.confirm_removing_beside_unnamed = [&asked](int, int) { return asked = true; };
  fs.set_volume(volume("vfat", true, true));
  EXPECT_EQ(run(), Fault::none);
  fs.set_volume(volume("ext4", false, false));
  // The list is replaced by one whose only line has its image. "My Game.rom" is still unnamed on
  // ext4, but no line would go.
  fs.add_file("/card/romList.lch", testing::list_file({{7, "ROMS\\GALAGA.ROM", 1, "Galaga"}}));
  EXPECT_EQ(run(), Fault::none);
  EXPECT_TRUE(report.list_written);
  EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace quorbel
