// Start-up, the main window with its controls, the message loop and the
// unattended "/go" run.
#include <objbase.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "platform/file_system.h"
#include "frontend/editor_texts.h"
#include "window/command_tail.h"
#include "window/dialog_keys.h"
#include "window/names_window.h"
#include "window/window_state.h"
#include "window/window_layout.h"

namespace quorbel {

namespace {

constexpr wchar_t CLASS_NAME[] = L"Quorbel";
constexpr int WINDOW_WIDTH = 640;
// The log box as high as in a window 520 high whose log box began at 262.
constexpr int WINDOW_HEIGHT = LOG_BOX_TOP + 258;
constexpr int OPTION_COUNT = 5;
// Beside Generate.
constexpr int NAMES_BUTTON_LEFT = 224;

HWND create_control(HWND parent, HINSTANCE instance, const wchar_t* class_name, const wchar_t* text,
                    DWORD style, int x, int y, int width, int height, int id) {
  return CreateWindowExW(0, class_name, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                         nullptr);
}

void set_font(HWND control, HFONT font) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

const wchar_t* extra_of(const WindowState& state, ExtraText entry) {
  return wide(extra_text(*state.strings, entry));
}

// The controls in creation order, which is also the order of Tab; a label
// gives its access key to the control after it.
void create_controls(WindowState& state, HWND window, HINSTANCE instance,
                     const wchar_t* default_folder, HFONT font) {
  RECT client = {};
  GetClientRect(window, &client);
  const ResizedControls layout = layout_for_client(client.right, client.bottom);
  const auto create_at = [&](const wchar_t* class_name, const wchar_t* text, DWORD style,
                             const ControlBox& box, int id) {
    return create_control(window, instance, class_name, text, style, box.x, box.y, box.width,
                          box.height, id);
  };

  create_control(window, instance, L"STATIC", text_of(state, TEXT_FOLDER_LABEL), 0, 12, 12, 600, 18,
                 0);
  state.folder_box =
      create_control(window, instance, L"EDIT", default_folder,
                     WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 12, 32, 500, 24, ID_FOLDER_BOX);
  state.browse_button = create_control(window, instance, L"BUTTON", text_of(state, TEXT_BROWSE),
                                       WS_TABSTOP, 520, 32, 96, 24, ID_BROWSE);
  for (int i = 0; i < OPTION_COUNT; ++i) {
    HWND box = create_control(window, instance, L"BUTTON",
                              text_of(state, static_cast<UiText>(TEXT_OPT_SUBFOLDERS + i)),
                              WS_TABSTOP | BS_AUTOCHECKBOX, 16, OPTION_TOP + OPTION_PITCH * i, 600,
                              20, ID_OPT_SUBFOLDERS + i);
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  }
  // Unchecked: new images are named as their files are.
  create_control(window, instance, L"BUTTON", extra_of(state, EXTRA_OPT_TIDY_NAMES),
                 WS_TABSTOP | BS_AUTOCHECKBOX, 16, TIDY_NAMES_TOP, 600, 20, ID_OPT_TIDY_NAMES);
  create_control(window, instance, L"STATIC", extra_of(state, EXTRA_DAT_FILES_LABEL), 0, 16,
                 DAT_FILES_TOP + 4, 84, 18, 0);
  state.dat_files_box =
      create_at(L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY,
                layout.dat_files_box, ID_DAT_FILES_BOX);
  state.remember_dat_files_box =
      create_at(L"BUTTON", extra_of(state, EXTRA_REMEMBER_DAT_FILES), WS_TABSTOP | BS_AUTOCHECKBOX,
                layout.remember_dat_files, ID_REMEMBER_DAT_FILES);
  state.dat_browse_button = create_at(L"BUTTON", extra_of(state, EXTRA_DAT_BROWSE), WS_TABSTOP,
                                      layout.dat_browse_button, ID_DAT_BROWSE);
  state.dat_clear_button = create_at(L"BUTTON", extra_of(state, EXTRA_DAT_CLEAR), WS_TABSTOP,
                                     layout.dat_clear_button, ID_DAT_CLEAR);
  create_control(window, instance, L"BUTTON", text_of(state, TEXT_OPT_PREVIEW),
                 WS_TABSTOP | BS_AUTOCHECKBOX, 16, PREVIEW_TOP, 600, 20, ID_OPT_PREVIEW);
  state.generate_button =
      create_control(window, instance, L"BUTTON", text_of(state, TEXT_GENERATE),
                     WS_TABSTOP | BS_DEFPUSHBUTTON, 16, GENERATE_TOP, 200, 28, ID_GENERATE);
  create_control(window, instance, L"BUTTON",
                 wide(editor_text(*state.strings, EDITOR_NAMES_BUTTON)), WS_TABSTOP,
                 NAMES_BUTTON_LEFT, GENERATE_TOP, 160, 28, ID_NAMES);
  create_control(window, instance, L"STATIC", extra_of(state, EXTRA_LOG_LABEL), 0, 12,
                 LOG_LABEL_TOP, 200, 16, 0);
  state.log.attach(create_control(
      window, instance, L"EDIT", L"",
      WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 12,
      LOG_BOX_TOP, 600, 180, ID_LOG_BOX));
  state.status_line = create_control(window, instance, L"STATIC", text_of(state, TEXT_READY), 0, 12,
                                     LOG_BOX_TOP + 208, 600, 18, ID_STATUS_LINE);

  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    set_font(child, font);
  }
}

void move_control(HWND control, const ControlBox& box) {
  if (control != nullptr) MoveWindow(control, box.x, box.y, box.width, box.height, TRUE);
}

// Start-up failures are shown with the system's reason; the process then ends with 1.
int fail_start(const WindowState& state, ExtraText what) {
  const std::string reason = os_error_text(static_cast<OsError>(GetLastError()));
  std::u16string text = extra_text(*state.strings, what);
  if (!reason.empty()) text += u"\n\n" + utf8_to_wide(reason);
  MessageBoxW(nullptr, wide(text.c_str()), text_of(state, TEXT_ERROR), MB_OK | MB_ICONERROR);
  return 1;
}

// An argument not understood, or "/dat" without its file: what is
// accepted, and no window, no run.
int refuse_arguments(const WindowState& state, const TailRequest& tail) {
  std::u16string text(2 * UI_PATH_UNITS + tail.unknown.size(), u'\0');
  text.resize(
      format_wide_bounded(text.data(), text.size(),
                          extra_text(*state.strings, tail.unknown.empty() ? EXTRA_DAT_NEEDS_FILE
                                                                          : EXTRA_UNKNOWN_ARGUMENT),
                          tail.unknown.c_str()));
  MessageBoxW(nullptr, wide(text.c_str()), text_of(state, TEXT_ERROR), MB_OK | MB_ICONWARNING);
  return 2;
}

// Fills the program folder; false when the executable's path does not fit.
bool find_program_dir(WindowState& state) {
  wchar_t* path = state.program_dir;  // the executable's path, then cut to its folder
  const DWORD length = GetModuleFileNameW(nullptr, path, UI_PATH_UNITS);
  // A cut path would name some other folder for the list.
  if (length == 0 || length >= UI_PATH_UNITS) return false;
  path[program_dir_of(std::u16string_view(utf16(path), length)).size()] = L'\0';
  return true;
}

std::u16string default_scan_folder(const WindowState& state) {
  const std::u16string program_dir = utf16(state.program_dir);
  const std::optional<std::u16string> roms = path_in_folder(program_dir, u"ROMS");
  if (roms && state.fs->path_kind(wide_to_utf8(*roms)) == PathKind::directory) return *roms;
  return program_dir;
}

// One Generate with the options as created, then the log box saved beside the program.
int run_unattended(WindowState& state, HWND window) {
  state.unattended = true;
  SendMessageW(window, WM_COMMAND, ID_GENERATE, 0);

  const std::u16string log = state.log.text();
  const std::optional<std::u16string> path =
      path_in_folder(utf16(state.program_dir), u"quorbel_gui.log");
  if (!path) return 0;
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Close> file(_wfopen(wide(path->c_str()), L"wb"));
  if (file && !log.empty()) std::fwrite(log.data(), sizeof(char16_t), log.size(), file.get());
  return 0;
}

int run_message_loop(HWND window) {
  MSG message = {};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The keys of Tab and access keys in whichever window has them: the main
    // window or the names editor.
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    if (!IsDialogMessageW(top != nullptr ? top : window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

// The state that run_main handed to CreateWindowExW, kept with the window from
// its first message on; null for the few messages that come before it.
WindowState* window_state_of(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* state =
        static_cast<WindowState*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    return state;
  }
  return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

int run_main(HINSTANCE instance, HINSTANCE, const wchar_t* command_tail, int show_command,
             FileSystem& fs) {
  WindowState state;
  state.fs = &fs;
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  state.strings = &strings_for_language(GetUserDefaultUILanguage());
  CoInitialize(nullptr);
  const TailRequest tail = read_command_tail(utf16(command_tail));
  if (!tail.unknown.empty() || tail.dat_without_file) return refuse_arguments(state, tail);
  if (!find_program_dir(state)) return fail_start(state, EXTRA_NO_PROGRAM_DIR);
  const std::u16string default_folder = default_scan_folder(state);

  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = main_window_proc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = CLASS_NAME;
  if (RegisterClassW(&window_class) == 0) return fail_start(state, EXTRA_NO_WINDOW_CLASS);

  // WS_CLIPCHILDREN: when the window grows, the background of the area it
  // gains is erased after the controls that moved into it have drawn
  // themselves; without the clip that erase wipes them out (Browse and the
  // status line vanish until the next full repaint).
  HWND window = CreateWindowExW(0, CLASS_NAME, text_of(state, TEXT_TITLE),
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                WINDOW_WIDTH, WINDOW_HEIGHT, nullptr, nullptr, instance, &state);
  if (window == nullptr) return fail_start(state, EXTRA_NO_WINDOW);

  create_controls(state, window, instance, wide(default_folder.c_str()), font);
  take_start_dat_files(state, tail.dat_files);
  ShowWindow(window, show_command);
  UpdateWindow(window);

  const int exit_code = tail.unattended ? run_unattended(state, window) : run_message_loop(window);
  // After "/go" the window outlives the state by the process's last moments.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return exit_code;
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowState* kept = window_state_of(window, message, lparam);
  if (kept == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  WindowState& state = *kept;
  switch (message) {
    case WM_SIZE: {
      const ResizedControls layout = layout_for_client(LOWORD(lparam), HIWORD(lparam));
      move_control(state.folder_box, layout.folder_box);
      move_control(state.browse_button, layout.browse_button);
      move_control(state.dat_files_box, layout.dat_files_box);
      move_control(state.remember_dat_files_box, layout.remember_dat_files);
      move_control(state.dat_browse_button, layout.dat_browse_button);
      move_control(state.dat_clear_button, layout.dat_clear_button);
      move_control(state.log.handle(), layout.log_box);
      move_control(state.status_line, layout.status_line);
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ID_BROWSE:
          browse_for_folder(state, window);
          break;
        case ID_GENERATE:
          on_generate(state, window);
          break;
        case ID_DAT_BROWSE:
          browse_for_dat_files(state, window);
          break;
        case ID_DAT_CLEAR:
          clear_dat_files(state);
          break;
        case ID_REMEMBER_DAT_FILES:
          on_remember_dat_files(state);
          break;
        case ID_NAMES:
          open_names_editor(state, window);
          break;
        default:
          break;
      }
      return 0;
    case WM_ACTIVATE:
      // The control that had the focus gets it back when the window is
      // active again (after a dialog, or another program), as in a dialog.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) state.focus_when_inactive = focus;
      } else if (state.focus_when_inactive != nullptr) {
        SetFocus(state.focus_when_inactive);
        return 0;
      }
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_NEXTDLGCTL:
      focus_next_control(window, wparam, lparam);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace quorbel
