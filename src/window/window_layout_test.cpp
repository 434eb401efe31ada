/*
 * Checks the main window's layout as plain arithmetic, without opening a window. Exact rectangles
 * are compared at an ordinary size and at the two extremes, 0 and 65535. Between them, the row of
 * DAT files is checked by its relations to its neighbours over several widths.
 */
#include "window/window_layout.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(WindowLayout, ClientOf800By600) {
  const ResizedControls c = layout_for_client(800, 600);
  EXPECT_EQ(c.folder_box, (ControlBox{12, 32, 676, 24}));
  EXPECT_EQ(c.browse_button, (ControlBox{692, 32, 96, 24}));
  EXPECT_EQ(c.dat_files_box, (ControlBox{104, 212, 376, 24}));
  EXPECT_EQ(c.remember_dat_files, (ControlBox{488, 214, 96, 20}));
  EXPECT_EQ(c.dat_browse_button, (ControlBox{588, 212, 96, 24}));
  EXPECT_EQ(c.dat_clear_button, (ControlBox{692, 212, 96, 24}));
  // The height is 600 - 320 - 30 = 250, so the log box ends at 570, 8 above the status line.
  EXPECT_EQ(c.log_box, (ControlBox{12, 320, 776, 250}));
  EXPECT_EQ(c.status_line, (ControlBox{12, 578, 776, 18}));
}

// The row of DAT files lies between the box for tidy names and Preview, and
// its controls neither overlap each other nor pass the right edge.
TEST(WindowLayout, DatFilesRowFitsBetweenItsNeighbours) {
  // At 624 the field is 624 - 424 = 200 wide and ends at 304, 8 before the box to remember the
  // files.
  for (unsigned width : {624u, 800u, 1600u}) {
    const ResizedControls c = layout_for_client(width, 600);
    const ControlBox row[] = {c.dat_files_box, c.remember_dat_files, c.dat_browse_button,
                              c.dat_clear_button};
    for (int i = 0; i < 4; ++i) {
      // The bound is 188 + 20 = 208; the row's controls start at 212 and 214.
      EXPECT_GE(row[i].y, TIDY_NAMES_TOP + 20) << width;
      EXPECT_LE(row[i].y + row[i].height, PREVIEW_TOP) << width;
      if (i > 0) {
        EXPECT_LT(row[i - 1].x + row[i - 1].width, row[i].x) << width << " " << i;
      }
    }
    // Clear and Browse end at the same x, 12 from the right edge.
    EXPECT_EQ(c.dat_clear_button.x + c.dat_clear_button.width, c.browse_button.x + 96) << width;
    EXPECT_GT(c.dat_files_box.width, 150) << width;
  }
}

TEST(WindowLayout, MinimisedWindowGivesNegativeSizesWithoutWrapping) {
  const ResizedControls c = layout_for_client(0, 0);
  EXPECT_EQ(c.folder_box, (ControlBox{12, 32, -124, 24}));
  EXPECT_EQ(c.browse_button, (ControlBox{-108, 32, 96, 24}));
  EXPECT_EQ(c.dat_files_box, (ControlBox{104, 212, -424, 24}));
  EXPECT_EQ(c.log_box, (ControlBox{12, 320, -24, -350}));
  EXPECT_EQ(c.status_line, (ControlBox{12, -22, -24, 18}));
}

// A resize message packs width and height into 16 bits each, so 65535 is the most either can be.
// The log box is then 65535 - 320 - 30 = 65185 high.
TEST(WindowLayout, LargestClientFromOneMessageWord) {
  const ResizedControls c = layout_for_client(65535, 65535);
  EXPECT_EQ(c.browse_button.x, 65427);
  EXPECT_EQ(c.log_box.height, 65185);
}

}  // namespace
}  // namespace quorbel
