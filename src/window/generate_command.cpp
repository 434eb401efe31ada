// The Generate and Browse commands and the glue between the window and the
// list builder.
#include <shlobj.h>

#include <iterator>
#include <string>

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "common/visible_text.h"
#include "frontend/closing_lines.h"
#include "frontend/run_request.h"
#include "build/build_run.h"
#include "window/front_end.h"
#include "window/window_text.h"

namespace quorbel {

namespace {

void repost_pending_quit(FrontEnd& fe) {
  if (fe.pending_quit) PostQuitMessage(static_cast<int>(*fe.pending_quit));
  fe.pending_quit.reset();
}

// The six boxes, 102 to 107, in the order of the options, and the box for tidy names.
RunOptions checked_options(const FrontEnd& fe) {
  return {is_checked(fe, ID_OPT_SUBFOLDERS),     is_checked(fe, ID_OPT_SUBFOLDERS + 1),
          is_checked(fe, ID_OPT_SUBFOLDERS + 2), is_checked(fe, ID_OPT_SUBFOLDERS + 3),
          is_checked(fe, ID_OPT_SUBFOLDERS + 4), is_checked(fe, ID_OPT_PREVIEW),
          is_checked(fe, ID_OPT_TIDY_NAMES)};
}

void warn(const FrontEnd& fe, HWND owner, const wchar_t* text) {
  MessageBoxW(owner, text, text_of(fe, TEXT_ERROR), MB_OK | MB_ICONWARNING);
}

// Asked when the run would empty the old list; No is the default answer.
// The run's question, with the figures in its text; No is the default.
bool confirm(FrontEnd& fe, HWND owner, ExtraText question, int first, int second = 0) {
  // The lines it would remove stand in the log behind the question.
  fe.log.show_all();
  char16_t text[600];
  format_wide_bounded(text, std::size(text), extra_text(*fe.strings, question), first, second);
  return MessageBoxW(owner, wide(text), text_of(fe, TEXT_TITLE),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Asked when a file that holds the typed names cannot be read; No is the default.
bool confirm_losing_names(FrontEnd& fe, HWND owner, const std::string& file, const std::string& why) {
  fe.log.show_all();
  const std::u16string file_text = utf8_to_wide(file);
  const std::u16string why_text = utf8_to_wide(why);
  char16_t text[1600];
  format_wide_bounded(text, std::size(text), extra_text(*fe.strings, EXTRA_CONFIRM_UNREADABLE),
                      file_text.c_str(), why_text.c_str());
  return MessageBoxW(owner, wide(text), text_of(fe, TEXT_TITLE),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

void on_generate(FrontEnd& fe, HWND owner) {
  const std::u16string text = window_text(fe.folder_box);
  // The window's paths hold at most UI_PATH_UNITS - 1 characters; a text cut
  // to that would name another folder.
  if (text.size() >= UI_PATH_UNITS) {
    warn(fe, owner, wide(extra_text(*fe.strings, EXTRA_PATH_TOO_LONG)));
    return;
  }

  BuildRequest request;
  switch (make_build_request(text, utf16(fe.program_dir), checked_options(fe),
                             os_file_system(), request)) {
    case RequestVerdict::folder_not_found:
      warn(fe, owner, text_of(fe, TEXT_FOLDER_NOT_FOUND));
      return;
    case RequestVerdict::outside:
      warn(fe, owner, text_of(fe, TEXT_OUTSIDE_PROGRAM_DIR));
      return;
    case RequestVerdict::path_too_long:
      warn(fe, owner, wide(extra_text(*fe.strings, EXTRA_PATH_TOO_LONG)));
      return;
    case RequestVerdict::ok:
      break;
  }

  // "/go" runs as it always has: nobody is there to answer (the log says
  // what it replaced).
  if (!fe.unattended) {
    request.confirm_removing_every_line = [&fe, owner](int old_lines) {
      return confirm(fe, owner, EXTRA_CONFIRM_EMPTYING, old_lines);
    };
    request.confirm_removing_beside_unnamed = [&fe, owner](int removed_lines, int unnamed_images) {
      return confirm(fe, owner, EXTRA_CONFIRM_REMOVING_UNNAMED, removed_lines, unnamed_images);
    };
    request.confirm_losing_unreadable_names = [&fe, owner](const std::string& file,
                                                           const std::string& why) {
      return confirm_losing_names(fe, owner, file, why);
    };
  }

  fe.log.clear();
  SetWindowTextW(fe.status_line, text_of(fe, TEXT_SCANNING));
  EnableWindow(fe.generate_button, FALSE);
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));

  BuildReport report;
  std::u16string favourites_failure;  // with the list written, only they can fail
  const auto sink = [&fe, &favourites_failure](const LogLine& line) {
    // The window says in its own language that it kept the old list.
    if (line.kind == LogKind::nothing_written) return;
    if (line.kind == LogKind::cannot_write)
      favourites_failure = cp1252_to_wide(line.text) + u": " + cp1252_to_wide(line.reason);
    on_log_line(fe, line);
  };
  const int result =
      build_rom_list(request, report, sink, [&fe] { return pump_messages(fe); });
  if (result == BUILD_OK) {
    for (const std::u16string& line :
         closing_lines(*fe.strings, report, request.opt_preview != 0, favourites_failure)) {
      append_log_line(fe, wide(line.c_str()));
    }
  } else if (result == BUILD_OLD_LIST_KEPT) {
    append_log_line(fe, wide(extra_text(*fe.strings, EXTRA_OLD_LIST_KEPT)));
  } else if (result == BUILD_CARD_BUSY) {
    append_log_line(fe, wide(extra_text(*fe.strings, EXTRA_CARD_BUSY)));
  }
  fe.log.show_all();

  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EnableWindow(fe.generate_button, TRUE);
  repost_pending_quit(fe);
  // Keeping the old list at the user's word is no failure.
  const bool done = result == BUILD_OK || result == BUILD_OLD_LIST_KEPT;
  SetWindowTextW(fe.status_line, text_of(fe, done ? TEXT_READY : TEXT_ERROR));
}

void browse_for_folder(FrontEnd& fe, HWND owner) {
  const std::u16string text = window_text(fe.folder_box);

  BROWSEINFOW info = {};
  info.hwndOwner = owner;
  info.lpszTitle = text_of(fe, TEXT_BROWSE_TITLE);
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = browse_dialog_callback;
  info.lParam = reinterpret_cast<LPARAM>(text.c_str());

  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item == nullptr) return;
  wchar_t path[UI_PATH_UNITS];
  if (SHGetPathFromIDListW(item, path)) SetWindowTextW(fe.folder_box, path);
  CoTaskMemFree(item);
}

int CALLBACK browse_dialog_callback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  // Opens the browser on the folder that the folder box names.
  if (message == BFFM_INITIALIZED && data != 0) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

void on_log_line(FrontEnd& fe, const LogLine& logged) {
  // A name's control characters would break the line or forge another.
  append_log_line(fe, wide(visible_line(cp1252_to_wide(logged.text)).c_str()));
}

void append_log_line(FrontEnd& fe, const wchar_t* text) { fe.log.append(utf16(text)); }

bool pump_messages(FrontEnd& fe) {
  // The lines go in before the messages, so that their repaint is among them.
  fe.log.show_due();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      fe.pending_quit = message.wParam;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return false;
}

bool is_checked(const FrontEnd& fe, int id) {
  HWND window = GetParent(fe.generate_button);
  return SendDlgItemMessageW(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace quorbel
