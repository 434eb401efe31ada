#include "scan/scan_coverage.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(ScanCoverage, APathIsLookedAtInsideTheFolderScannedAndOutsideWhatWasNotRead) {
  ScanCoverage roms;
  roms.set_scanned_folder("ROMS", true);
  roms.add_unseen("ROMS\\LOCKED");
  roms.add_unseen("ROMS\\NOREAD.ROM");
  ScanCoverage flat;
  flat.set_scanned_folder("ROMS", false);
  ScanCoverage whole;
  whole.set_scanned_folder("", true);
  whole.add_unseen("SUB\\X.ROM");
  ScanCoverage unreadable_root;
  unreadable_root.set_scanned_folder("", true);
  unreadable_root.add_unseen("");
  // ROMS holds a folder without a name that can be used beside SUB and
  // A.ROM; ROMS\SUB holds images under names that cannot be told beside B.ROM.
  ScanCoverage unknown;
  unknown.set_scanned_folder("ROMS", true);
  unknown.add_unknown_names("ROMS", false, true, {"SUB", "A.ROM"});
  unknown.add_unknown_names("ROMS\\SUB", true, false, {"B.ROM", "DEEP"});
  unknown.add_unseen("ROMS\\SUB\\DEEP");
  ScanCoverage unknown_root;
  unknown_root.set_scanned_folder("", true);
  unknown_root.add_unknown_names("", true, true, {});
  const struct {
    const ScanCoverage& coverage;
    const char* path;
    bool inside;
    bool looked_at;
  } cases[] = {
      {roms, "ROMS\\GAME.ROM", true, true},
      {roms, "ROMS\\SUB\\GAME.ROM", true, true},
      {roms, "GAME.ROM", false, false},
      {roms, "OTHER\\GAME.ROM", false, false},
      // A folder whose name only begins like the folder scanned is another one.
      {roms, "ROMSX\\GAME.ROM", false, false},
      {roms, "ROMS", false, false},
      {roms, "ROMS\\LOCKED\\GAME.ROM", true, false},
      {roms, "ROMS\\LOCKED\\DEEP\\GAME.ROM", true, false},
      {roms, "ROMS\\LOCKED2\\GAME.ROM", true, true},
      {roms, "ROMS\\NOREAD.ROM", true, false},
      {roms, "ROMS\\NOREAD.ROMX", true, true},
      {flat, "ROMS\\GAME.ROM", true, true},
      {flat, "ROMS\\SUB\\GAME.ROM", false, false},
      {whole, "GAME.ROM", true, true},
      {whole, "SUB\\X.ROM", true, false},
      {whole, "SUB\\Y.ROM", true, true},
      // A line without a path names no image: wherever the scan looked, it is gone.
      {roms, "", true, true},
      {whole, "", true, true},
      {unreadable_root, "GAME.ROM", true, false},
      {unreadable_root, "SUB\\GAME.ROM", true, false},
      {unknown, "ROMS\\LONGFO~1\\K.ROM", true, false},
      {unknown, "ROMS\\LONGFO~1\\DEEP\\K.ROM", true, false},
      // An image of the folder itself cannot be the unnamed folder.
      {unknown, "ROMS\\GONE.ROM", true, true},
      {unknown, "ROMS\\A.ROM", true, true},
      {unknown, "ROMS\\SUB\\B.ROM", true, true},
      {unknown, "ROMS\\SUB\\MYGAME~1.ROM", true, false},
      {unknown, "ROMS\\SUB\\DEEP\\C.ROM", true, false},
      // Below a folder it entered, by a name it knew, it looked.
      {unknown, "ROMS\\SUB\\OTHER\\C.ROM", true, true},
      {unknown_root, "GAME.ROM", true, false},
      {unknown_root, "SUB\\GAME.ROM", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.coverage.inside_scanned_folder(c.path), c.inside);
    EXPECT_EQ(c.coverage.looked_at(c.path), c.looked_at);
  }
}

TEST(ScanCoverage, SaysWhyItCannotSpeakForAPath) {
  ScanCoverage coverage;
  coverage.set_scanned_folder("ROMS", true);
  coverage.add_unseen("ROMS\\LOCKED");
  coverage.add_unknown_names("ROMS", true, false, {"LOCKED"});
  EXPECT_EQ(coverage.why_not("OUT.ROM"), NotLookedAt::outside);
  EXPECT_EQ(coverage.why_not("ROMS\\LOCKED\\X.ROM"), NotLookedAt::unread);
  EXPECT_EQ(coverage.why_not("ROMS\\MYGAME~1.ROM"), NotLookedAt::name_not_known);
  EXPECT_EQ(coverage.why_not("ROMS\\SUB\\X.ROM"), NotLookedAt::no);
}

}  // namespace
}  // namespace quorbel
