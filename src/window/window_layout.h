// Where the main window puts the controls that follow its size.
#pragma once

namespace quorbel {

struct ControlBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ControlBox&, const ControlBox&) = default;
};

struct ResizedControls {
  ControlBox folder_box;
  ControlBox browse_button;
  ControlBox log_box;
  ControlBox status_line;
};

// For a client area of width x height. A minimised window (0 x 0) gives
// negative sizes; they are passed on as they are.
ResizedControls layout_for_client(unsigned width, unsigned height);

}  // namespace quorbel
