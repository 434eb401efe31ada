// Where the main window puts the controls that follow its size.
#pragma once

namespace quorbel {

// The rows of the controls that keep their place: the five options, the
// box for tidy names, the row of DAT files, Preview and Generate, then the
// log box below them.
inline constexpr int OPTION_TOP = 68;
inline constexpr int OPTION_PITCH = 24;
inline constexpr int TIDY_NAMES_TOP = OPTION_TOP + 5 * OPTION_PITCH;  // 188
inline constexpr int DAT_FILES_TOP = TIDY_NAMES_TOP + OPTION_PITCH;   // 212
// The row of DAT files holds a field and buttons as high as the folder's.
inline constexpr int DAT_FILES_PITCH = 30;
inline constexpr int PREVIEW_TOP = DAT_FILES_TOP + DAT_FILES_PITCH;  // 242
inline constexpr int GENERATE_TOP = PREVIEW_TOP + 30;                // 272
inline constexpr int LOG_LABEL_TOP = GENERATE_TOP + 32;              // 304
inline constexpr int LOG_BOX_TOP = GENERATE_TOP + 48;                // 320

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
  // The row of DAT files: its field, the box that remembers them and the
  // two buttons, at the right edge as Browse is.
  ControlBox dat_files_box;
  ControlBox remember_dat_files;
  ControlBox dat_browse_button;
  ControlBox dat_clear_button;
  ControlBox log_box;
  ControlBox status_line;
};

// For a client area of width x height. A minimised window (0 x 0) gives
// negative sizes; they are passed on as they are.
ResizedControls layout_for_client(unsigned width, unsigned height);

}  // namespace quorbel
