/*
 * Places the main window's controls that follow its size, keeping a margin of 12 at the left and
 * right edges.
 */
#include "window/window_layout.h"

namespace quorbel {

ResizedControls layout_for_client(unsigned width, unsigned height) {
  // Signed, since the differences below may fall under zero: width 0 gives the folder field 0 -
  // 124 = -124.
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  ResizedControls c;
  c.folder_box = {12, 32, w - 124, 24};
  c.browse_button = {w - 108, 32, 96, 24};
  c.dat_files_box = {104, DAT_FILES_TOP, w - 424, 24};
  c.remember_dat_files = {w - 312, DAT_FILES_TOP + 2, 96, 20};
  c.dat_browse_button = {w - 212, DAT_FILES_TOP, 96, 24};
  c.dat_clear_button = {w - 108, DAT_FILES_TOP, 96, 24};
  c.log_box = {12, LOG_BOX_TOP, w - 24, h - LOG_BOX_TOP - 30};
  c.status_line = {12, h - 22, w - 24, 18};
  return c;
}

}  // namespace quorbel
