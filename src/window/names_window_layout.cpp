/*
 * Rows of controls hang from the top or the bottom edge at fixed distances, and the list stretches
 * between them. Nothing is clamped: below the minimum size, widths and heights may turn negative
 * or controls may overlap.
 */
#include "window/names_window_layout.h"

namespace quorbel {

NamesLayout names_layout_for_client(unsigned width, unsigned height) {
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  const int proposals = h - 104;  // the row of the proposals' buttons
  const int saving = h - 68;      // Save and Close
  NamesLayout l;
  l.box[NAMES_FILTER_LABEL] = {12, 14, 260, 18};
  l.box[NAMES_FILTER_BOX] = {276, 10, w - 288, 24};
  l.box[NAMES_LINES_LABEL] = {12, 42, w - 24, 18};
  // The list stops 8 above the buttons: at height 300 their row starts at 196, so it is 196 - 8 -
  // 62 = 126 high.
  l.box[NAMES_LIST] = {12, 62, w - 24, proposals - 8 - 62};
  l.box[NAMES_TIDY] = {12, proposals, 140, 26};
  l.box[NAMES_KEEP_REGION] = {160, proposals + 3, 130, 20};
  l.box[NAMES_KEEP_LANGUAGE] = {294, proposals + 3, 140, 20};
  l.box[NAMES_KEEP_VERSION] = {438, proposals + 3, 130, 20};
  l.box[NAMES_DAT] = {w - 212, proposals, 200, 26};
  l.box[NAMES_ACCEPT_SELECTED] = {12, saving, 150, 26};
  l.box[NAMES_ACCEPT_ALL] = {168, saving, 130, 26};
  l.box[NAMES_DISCARD] = {304, saving, 170, 26};
  l.box[NAMES_SAVE] = {w - 224, saving, 104, 26};
  l.box[NAMES_CLOSE] = {w - 116, saving, 104, 26};
  l.box[NAMES_STATUS] = {12, h - 28, w - 24, 18};
  return l;
}

}  // namespace quorbel
