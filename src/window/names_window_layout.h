// Where the names editor puts its controls for the size of its window.
#pragma once

#include "window/window_layout.h"

namespace quorbel {

// The editor's controls in the order of Tab.
enum NamesControl : int {
  NAMES_FILTER_LABEL = 0,
  NAMES_FILTER_BOX,
  NAMES_LINES_LABEL,
  NAMES_LIST,
  NAMES_TIDY,
  NAMES_KEEP_REGION,  // the three classes a tidy name keeps
  NAMES_KEEP_LANGUAGE,
  NAMES_KEEP_VERSION,
  NAMES_DAT,
  NAMES_ACCEPT_SELECTED,
  NAMES_ACCEPT_ALL,
  NAMES_DISCARD,
  NAMES_SAVE,
  NAMES_CLOSE,
  NAMES_STATUS,
  NAMES_CONTROL_COUNT,
};

// The smallest client area that shows every control whole.
inline constexpr int NAMES_MIN_WIDTH = 800;
inline constexpr int NAMES_MIN_HEIGHT = 300;

struct NamesLayout {
  ControlBox box[NAMES_CONTROL_COUNT];
};

// The list takes what the rows of controls above and below it leave.
NamesLayout names_layout_for_client(unsigned width, unsigned height);

}  // namespace quorbel
