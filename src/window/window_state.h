// The state of the window program that start-up sets up and the commands
// read, and the operations between the main window and the Generate and
// Browse commands.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/log.h"
#include "frontend/ui_strings.h"
#include "platform/file_system.h"
#include "window/log_box.h"
#include "window/program_paths.h"

namespace quorbel {

enum ControlId : int {
  ID_FOLDER_BOX = 100,
  ID_BROWSE = 101,
  // The five option boxes, in the order they stand.
  ID_OPT_SUBFOLDERS = 102,
  ID_OPT_SIGNATURE = 103,
  ID_OPT_SHORT_INITIAL = 104,
  ID_OPT_UPDATE_LIST = 105,
  ID_OPT_UPDATE_FAVOURITES = 106,
  ID_OPT_PREVIEW = 107,
  ID_GENERATE = 108,
  ID_LOG_BOX = 109,
  ID_STATUS_LINE = 110,
  ID_OPT_TIDY_NAMES = 111,  // between the five options and Preview
  ID_NAMES = 112,           // opens the names editor
  // The row of DAT files, between the box for tidy names and Preview.
  ID_DAT_FILES_BOX = 120,
  ID_REMEMBER_DAT_FILES = 121,
  ID_DAT_BROWSE = 122,
  ID_DAT_CLEAR = 123,
};

// The window program's state: run_main owns it and hands it to the main
// window, whose procedure passes it on to the commands; only the UI thread
// touches it.
struct WindowState {
  FileSystem* fs = nullptr;  // the program's, from its entry
  const UiStrings* strings = &UI_STRINGS_ENGLISH;
  wchar_t program_dir[UI_PATH_UNITS] = {};
  HWND folder_box = nullptr;
  HWND browse_button = nullptr;
  HWND generate_button = nullptr;
  HWND dat_files_box = nullptr;
  HWND remember_dat_files_box = nullptr;
  HWND dat_browse_button = nullptr;
  HWND dat_clear_button = nullptr;
  // The DAT files that Generate passes to the run, as the row shows them;
  // kept beside the program too while the box to remember them is checked.
  std::vector<std::string> dat_files;  // UTF-8, as the file system takes them
  // Why the remembered DAT files could not be taken at start, in the log
  // box's words: said again at the start of each run (a "/go" run's log
  // keeps it) until the row or its box changes.
  std::u16string unread_remembered_dat_files;
  LogBox log;
  HWND status_line = nullptr;
  HWND focus_when_inactive = nullptr;  // the control to give the focus back to
  HWND names_window = nullptr;         // the names editor, while it is open
  bool unattended = false;             // "/go": no question is asked
  // A quit request that the pump took off the queue during a run (the window
  // was closed); the message loop must still see it.
  std::optional<WPARAM> pending_quit;
};

// wchar_t is 16 bits on Windows: the core's UTF-16 texts are the API's.
inline const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline const char16_t* utf16(const wchar_t* text) {
  return reinterpret_cast<const char16_t*>(text);
}
inline const wchar_t* text_of(const WindowState& state, UiText entry) {
  return wide((*state.strings)[entry]);
}

// Start-up to the end of the process, on that file system; the result is the
// exit code.
int run_main(HINSTANCE instance, HINSTANCE previous_instance, const wchar_t* command_tail,
             int show_command, FileSystem& fs);
LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

void on_generate(WindowState& state, HWND owner);
void browse_for_folder(WindowState& state, HWND owner);
int CALLBACK browse_dialog_callback(HWND dialog, UINT message, LPARAM param, LPARAM data);
// The run's log sink.
void on_log_line(WindowState& state, const LogLine& line);
// Gathers the line for the log box, which shows it at the next pump or at
// the end of the run, every control shown as an escape (visible_line).
void append_log_line(WindowState& state, const wchar_t* text);
// Shows the log lines that are due, then dispatches every waiting message.
// It is also the run's cancel check (the CancelCheck that Generate hands to
// build_rom_list): always false, so a run is never cancelled. A quit request
// met here is kept and posted again once the run is over.
bool pump_messages(WindowState& state);
bool is_checked(const WindowState& state, int id);
// Asked when a file that holds the typed names cannot be read (file, why:
// UTF-8); No is the default.
bool confirm_losing_names(WindowState& state, HWND owner, const std::string& file,
                          const std::string& why);

// The row of DAT files. At start, the files given with "/dat", else those
// remembered beside the program (the box then checked); a remembered file
// that cannot be read is said in the log box.
void take_start_dat_files(WindowState& state, const std::vector<std::u16string>& from_tail);
// The file dialog, several files at a time: the files chosen replace those
// of the row.
void browse_for_dat_files(WindowState& state, HWND owner);
void clear_dat_files(WindowState& state);
// The box to remember them was clicked: the file beside the program is
// written or removed; when it cannot be, the log box says so and the box
// goes back.
void on_remember_dat_files(WindowState& state);

}  // namespace quorbel
