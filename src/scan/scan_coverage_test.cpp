/*
 * Sets up four coverages that differ in scanned folder, depth and unseen paths, then puts a table
 * of 8.3 paths to both queries of each. The two answers are listed apart because a path can lie
 * inside the scanned folder and still not have been looked at.
 */
#include "scan/scan_coverage.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(ScanCoverage, APathIsLookedAtInsideTheFolderScannedAndOutsideWhatWasNotRead) {
  ScanCoverage roms;
  roms.set_scanned_folder("ROMS", true);
  // Unseen entries match whole components: looked_at cuts "ROMS\LOCKED\DEEP\GAME.ROM" at its
  // backslashes and meets "ROMS\LOCKED", while "ROMS\LOCKED2" stays a different name.
  roms.add_unseen("ROMS\\LOCKED");
  roms.add_unseen("ROMS\\NOREAD.ROM");
  ScanCoverage flat;
  flat.set_scanned_folder("ROMS", false);
  ScanCoverage whole;
  whole.set_scanned_folder("", true);
  whole.add_unseen("SUB\\X.ROM");
  ScanCoverage unreadable_root;
  unreadable_root.set_scanned_folder("", true);
  // The empty path equals this coverage's folder prefix, so looked_at answers false before it
  // walks the components.
  unreadable_root.add_unseen("");
  const struct {
    // Held by reference: the coverages above must outlive the table.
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.coverage.inside_scanned_folder(c.path), c.inside);
    EXPECT_EQ(c.coverage.looked_at(c.path), c.looked_at);
  }
}

}  // namespace
}  // namespace quorbel
