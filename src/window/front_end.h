// The state of the window program that start-up sets up and the commands
// read, and the operations between the main window and the Generate and
// Browse commands.
#pragma once

#include <windows.h>

#include "common/log.h"
#include "frontend/ui_strings.h"
#include "window/log_box.h"
#include "window/program_paths.h"

namespace quorbel {

enum ControlId : int {
  ID_FOLDER_BOX = 100,
  ID_BROWSE = 101,
  ID_OPT_SUBFOLDERS = 102,  // the five option boxes are 102 to 106
  ID_OPT_PREVIEW = 107,
  ID_GENERATE = 108,
  ID_LOG_BOX = 109,
  ID_STATUS_LINE = 110,
};

// Set once by run_main and read by the commands; only the UI thread touches it.
struct FrontEnd {
  const UiStrings* strings = &UI_STRINGS_ENGLISH;
  wchar_t program_folder[UI_PATH_UNITS] = {};
  HWND folder_box = nullptr;
  HWND browse_button = nullptr;
  HWND generate_button = nullptr;
  LogBox log;
  HWND status_line = nullptr;
  bool unattended = false;  // "/go": no question is asked
};
FrontEnd& front_end();

// wchar_t is 16 bits on Windows: the core's UTF-16 texts are the API's.
inline const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline const char16_t* utf16(const wchar_t* text) {
  return reinterpret_cast<const char16_t*>(text);
}
inline const wchar_t* text_of(UiText entry) { return wide((*front_end().strings)[entry]); }

// Start-up to the end of the process; the result is the exit code.
int run_main(HINSTANCE instance, HINSTANCE previous_instance, const wchar_t* command_tail,
             int show_command);
LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

void on_generate(HWND owner);
void browse_for_folder(HWND owner);
int CALLBACK browse_dialog_callback(HWND dialog, UINT message, LPARAM param, LPARAM data);
int on_log_line(const LogLine& line, int user);
// Gathers the line for the log box, which shows it at the next pump or at
// the end of the run.
void append_log_line(const wchar_t* text);
// Shows the log lines that are due, then dispatches every waiting message;
// always 0, so a run is never cancelled.
// A quit request met here is kept and posted again once the run is over.
int pump_messages(int user);
int is_checked(int id);

}  // namespace quorbel
