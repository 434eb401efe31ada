/*
 * Checks the layout at an ordinary size and at both ends of what a 16-bit message word can carry.
 */
#include "window/window_layout.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(WindowLayout, ClientOf800By600) {
  const ResizedControls c = layout_for_client(800, 600);
  EXPECT_EQ(c.folder_box, (ControlBox{12, 32, 676, 24}));
  EXPECT_EQ(c.browse_button, (ControlBox{692, 32, 96, 24}));
  // The height is 600 - 286 - 30 = 284, so the box ends at 570, 8 above the status line.
  EXPECT_EQ(c.log_box, (ControlBox{12, 286, 776, 284}));
  EXPECT_EQ(c.status_line, (ControlBox{12, 578, 776, 18}));
}

TEST(WindowLayout, MinimisedWindowGivesNegativeSizesWithoutWrapping) {
  const ResizedControls c = layout_for_client(0, 0);
  EXPECT_EQ(c.folder_box, (ControlBox{12, 32, -124, 24}));
  EXPECT_EQ(c.browse_button, (ControlBox{-108, 32, 96, 24}));
  EXPECT_EQ(c.log_box, (ControlBox{12, 286, -24, -316}));
  EXPECT_EQ(c.status_line, (ControlBox{12, -22, -24, 18}));
}

TEST(WindowLayout, LargestClientFromOneMessageWord) {
  const ResizedControls c = layout_for_client(65535, 65535);
  // The sums stay positive in int: 65535 - 108 here, 65535 - 316 below.
  EXPECT_EQ(c.browse_button.x, 65427);
  EXPECT_EQ(c.log_box.height, 65219);
}

}  // namespace
}  // namespace quorbel
