// The Generate and Browse commands and the glue between the window and the
// list builder.
#include <shlobj.h>

#include <iterator>
#include <string>

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "common/visible_text.h"
#include "dat/dat_names.h"
#include "frontend/closing_lines.h"
#include "frontend/run_request.h"
#include "list_builder/build_failure.h"
#include "list_builder/build_run.h"
#include "window/window_state.h"
#include "window/window_text.h"

namespace quorbel {

namespace {

void repost_pending_quit(WindowState& state) {
  if (state.pending_quit) PostQuitMessage(static_cast<int>(*state.pending_quit));
  state.pending_quit.reset();
}

// The window after a run, done or not.
void end_run(WindowState& state, bool done) {
  state.log.show_all();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EnableWindow(state.generate_button, TRUE);
  // Disabled, the button lost the keyboard's focus, if it had it.
  if (GetFocus() == nullptr) SetFocus(state.generate_button);
  repost_pending_quit(state);
  SetWindowTextW(state.status_line, text_of(state, done ? TEXT_READY : TEXT_ERROR));
}

// Each option from its box; the tags that tidy names keep have none.
BuildOptions checked_options(const WindowState& state) {
  BuildOptions options;
  options.opt_subfolders = is_checked(state, ID_OPT_SUBFOLDERS);
  options.opt_check_signature = is_checked(state, ID_OPT_SIGNATURE);
  options.opt_short_initial = is_checked(state, ID_OPT_SHORT_INITIAL);
  options.opt_update_list = is_checked(state, ID_OPT_UPDATE_LIST);
  options.opt_update_favourites = is_checked(state, ID_OPT_UPDATE_FAVOURITES);
  options.opt_preview = is_checked(state, ID_OPT_PREVIEW);
  options.opt_tidy_names = is_checked(state, ID_OPT_TIDY_NAMES);
  return options;
}

void warn(const WindowState& state, HWND owner, const wchar_t* text) {
  MessageBoxW(owner, text, text_of(state, TEXT_ERROR), MB_OK | MB_ICONWARNING);
}

// The run's question, with the figures in its text; No is the default.
bool confirm(WindowState& state, HWND owner, ExtraText question, int first, int second = 0) {
  // The lines it would remove stand in the log behind the question.
  state.log.show_all();
  char16_t text[600];
  format_wide_bounded(text, std::size(text), extra_text(*state.strings, question), first, second);
  return MessageBoxW(owner, wide(text), text_of(state, TEXT_TITLE),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

bool confirm_losing_names(WindowState& state, HWND owner, const std::string& file,
                          const std::string& why) {
  state.log.show_all();
  // The file is named as the log names it.
  const std::u16string file_text = visible_line(utf8_to_wide(file));
  const std::u16string why_text = visible_line(utf8_to_wide(why));
  char16_t text[1600];
  format_wide_bounded(text, std::size(text), extra_text(*state.strings, EXTRA_CONFIRM_UNREADABLE),
                      file_text.c_str(), why_text.c_str());
  return MessageBoxW(owner, wide(text), text_of(state, TEXT_TITLE),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void on_generate(WindowState& state, HWND owner) {
  const std::u16string text = window_text(state.folder_box);
  // The window's paths hold at most UI_PATH_UNITS - 1 characters; a text cut
  // to that would name another folder.
  if (text.size() >= UI_PATH_UNITS) {
    warn(state, owner, wide(extra_text(*state.strings, EXTRA_PATH_TOO_LONG)));
    return;
  }

  // The folder box's text and the program folder enter the run as its paths.
  Result<BuildRequest> made =
      make_build_request(wide_to_utf8(text), wide_to_utf8(utf16(state.program_dir)),
                         checked_options(state), *state.fs);
  switch (made.status().fault()) {
    case Fault::none:
      break;
    case Fault::outside:
      warn(state, owner, text_of(state, TEXT_OUTSIDE_PROGRAM_DIR));
      return;
    case Fault::too_long:
      warn(state, owner, wide(extra_text(*state.strings, EXTRA_PATH_TOO_LONG)));
      return;
    case Fault::not_found:
    // Not given by make_build_request: the folder cannot be used.
    case Fault::cancelled:
    case Fault::bad_input:
    case Fault::refused:
    case Fault::busy:
    case Fault::too_many:
    case Fault::not_written:
    case Fault::damaged:
    case Fault::unreadable:
      warn(state, owner, text_of(state, TEXT_FOLDER_NOT_FOUND));
      return;
  }
  BuildRequest& request = *made;

  // "/go" asks nothing: nobody is there to answer (the log says what it
  // replaced).
  if (!state.unattended) {
    request.confirm_removing_every_line = [&state, owner](int old_lines) {
      return confirm(state, owner, EXTRA_CONFIRM_EMPTYING, old_lines);
    };
    request.confirm_removing_beside_unnamed = [&state, owner](int removed_lines,
                                                              int unnamed_entries) {
      return confirm(state, owner, EXTRA_CONFIRM_REMOVING_UNNAMED, removed_lines, unnamed_entries);
    };
    request.confirm_losing_unreadable_names = [&state, owner](const std::string& file,
                                                              const std::string& why) {
      return confirm_losing_names(state, owner, file, why);
    };
  }

  state.log.clear();
  if (!state.unread_remembered_dat_files.empty())
    append_log_line(state, wide(state.unread_remembered_dat_files.c_str()));
  SetWindowTextW(state.status_line, text_of(state, TEXT_SCANNING));
  EnableWindow(state.generate_button, FALSE);
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));

  const Result<DatNames> dat_names = load_dat_files(state.dat_files, *state.fs);
  if (!dat_names) {
    append_log_line(state, wide(utf8_to_wide(dat_file_problem(dat_names.status())).c_str()));
    end_run(state, false);
    return;
  }
  request.dat_names = &*dat_names;

  BuildReport report;
  const auto sink = [&state](const LogLine& line) {
    // The window says in its own language that it kept the old list.
    if (line.kind == LogKind::nothing_written) return;
    on_log_line(state, line);
  };
  const Status result = build_rom_list(
      request, report, sink, [&state] { return pump_messages(state); }, *state.fs);
  // Keeping the old list at the user's word is no failure.
  bool done = false;
  switch (result.fault()) {
    case Fault::none:
      // With the list written, only the favourites can fail.
      for (const std::u16string& line : closing_lines(*state.strings, report, request.opt_preview))
        append_log_line(state, wide(line.c_str()));
      done = true;
      break;
    case Fault::refused:
      append_log_line(state, wide(extra_text(*state.strings, EXTRA_OLD_LIST_KEPT)));
      done = true;
      break;
    case Fault::busy:
      append_log_line(state, wide(extra_text(*state.strings, EXTRA_CARD_BUSY)));
      break;
    // The log has said why.
    case Fault::not_found:
    case Fault::unreadable:
    case Fault::damaged:
    case Fault::not_written:
    case Fault::too_many:
    case Fault::too_long:
    case Fault::outside:
    case Fault::bad_input:
    case Fault::cancelled:
      break;
  }
  end_run(state, done);
}

void browse_for_folder(WindowState& state, HWND owner) {
  const std::u16string text = window_text(state.folder_box);

  BROWSEINFOW info = {};
  info.hwndOwner = owner;
  info.lpszTitle = text_of(state, TEXT_BROWSE_TITLE);
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = browse_dialog_callback;
  info.lParam = reinterpret_cast<LPARAM>(text.c_str());

  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item == nullptr) return;
  wchar_t path[UI_PATH_UNITS];
  if (SHGetPathFromIDListW(item, path)) SetWindowTextW(state.folder_box, path);
  CoTaskMemFree(item);
}

int CALLBACK browse_dialog_callback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  // Opens the browser on the folder that the folder box names.
  if (message == BFFM_INITIALIZED && data != 0) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

void on_log_line(WindowState& state, const LogLine& line) {
  append_log_line(state, wide(utf8_to_wide(line.text).c_str()));
}

void append_log_line(WindowState& state, const wchar_t* text) {
  // A name's control characters would break the line, forge another or turn
  // its text around.
  state.log.append(visible_line(utf16(text)));
}

bool pump_messages(WindowState& state) {
  // The lines go in before the messages, so that their repaint is among them.
  state.log.show_due();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      state.pending_quit = message.wParam;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return false;
}

bool is_checked(const WindowState& state, int id) {
  HWND window = GetParent(state.generate_button);
  return SendDlgItemMessageW(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace quorbel
