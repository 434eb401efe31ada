// The row of DAT files of the main window: the field that shows them, the
// file dialog that chooses them, Clear, and the box that keeps them beside
// the program.
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "window/dat_file_dialog.h"
#include "window/file_selection.h"
#include "window/remembered_dat_files.h"
#include "window/window_state.h"

namespace quorbel {

namespace {

// One line of the log box, in the window's language: the file's path and
// the reason are filled in. Returns the line.
std::u16string say(WindowState& state, ExtraText what, const Status& status) {
  const std::u16string path = utf8_to_wide(status.path());
  const std::u16string why = utf8_to_wide(status_reason(status));
  char16_t text[1600];
  format_wide_bounded(text, std::size(text), extra_text(*state.strings, what), path.c_str(),
                      why.c_str());
  append_log_line(state, wide(text));
  state.log.show_all();
  return text;
}

void show_dat_files(WindowState& state) {
  std::vector<std::u16string> shown;
  for (const std::string& file : state.dat_files) shown.push_back(utf8_to_wide(file));
  SetWindowTextW(state.dat_files_box, wide(files_line(shown).c_str()));
}

std::string program_dir(const WindowState& state) { return wide_to_utf8(utf16(state.program_dir)); }

// The row takes these files, and the file beside the program with them
// while they are remembered; when it cannot, the row stays as it was.
void take_dat_files(WindowState& state, std::vector<std::string> files) {
  if (is_checked(state, ID_REMEMBER_DAT_FILES)) {
    if (const Status kept = remember_dat_files(program_dir(state), files, *state.fs); !kept) {
      say(state, EXTRA_REMEMBERED_NOT_WRITTEN, kept);
      return;
    }
  }
  state.dat_files = std::move(files);
  state.unread_remembered_dat_files.clear();
  show_dat_files(state);
}

void set_checked(HWND box, bool checked) {
  SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The folder of the first file of the row, else the program folder.
std::u16string dialog_folder(const WindowState& state) {
  if (state.dat_files.empty()) return utf16(state.program_dir);
  const std::string& first = state.dat_files.front();
  const std::size_t cut = first.find_last_of("\\/");
  return cut == std::string::npos ? utf16(state.program_dir) : utf8_to_wide(first.substr(0, cut));
}

}  // namespace

void take_start_dat_files(WindowState& state, const std::vector<std::u16string>& from_tail) {
  const auto remembered = read_remembered_dat_files(program_dir(state), *state.fs);
  if (!remembered) {
    state.unread_remembered_dat_files =
        say(state, EXTRA_REMEMBERED_UNREADABLE, remembered.status());
  } else if (remembered->has_value()) {
    state.dat_files = **remembered;
    set_checked(state.remember_dat_files_box, true);
  }
  // For this start only: the remembered files stay as they are until the
  // row changes.
  if (!from_tail.empty()) {
    state.dat_files.clear();
    for (const std::u16string& file : from_tail)
      state.dat_files.push_back(make_absolute(wide_to_utf8(file)));
  }
  show_dat_files(state);
}

void browse_for_dat_files(WindowState& state, HWND owner) {
  std::vector<std::string> files = choose_dat_files(
      owner, *state.strings, wide(extra_text(*state.strings, EXTRA_DAT_DIALOG_TITLE)),
      dialog_folder(state));
  if (!files.empty()) take_dat_files(state, std::move(files));
}

void clear_dat_files(WindowState& state) { take_dat_files(state, {}); }

void on_remember_dat_files(WindowState& state) {
  const bool remember = is_checked(state, ID_REMEMBER_DAT_FILES);
  const std::string folder = program_dir(state);
  const Status done = remember ? remember_dat_files(folder, state.dat_files, *state.fs)
                               : forget_dat_files(folder, *state.fs);
  if (done) {
    state.unread_remembered_dat_files.clear();
    return;
  }
  say(state, remember ? EXTRA_REMEMBERED_NOT_WRITTEN : EXTRA_REMEMBERED_NOT_REMOVED, done);
  set_checked(state.remember_dat_files_box, !remember);
}

}  // namespace quorbel
