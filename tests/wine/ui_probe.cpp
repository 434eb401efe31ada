// Looks at and pokes the running window program from outside, as a test
// would with a person's eyes: finds the main window by its class, reads its
// controls and message boxes, and posts what a user's actions would post.
// Prints one JSON object (UTF-8) per command; exit code 1 when it timed out.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string json_string(const std::wstring& text) {
  std::string out = "\"";
  for (unsigned char c : utf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::wstring window_text(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::string rect_json(const RECT& r) {
  char out[96];
  std::snprintf(out, sizeof out, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  return out;
}

// Rectangles relative to the parent's client area, and on the screen.
std::string place_json(HWND control) {
  RECT screen;
  GetWindowRect(control, &screen);
  RECT client = screen;
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&client), 2);
  return "\"rect\": " + rect_json(client) + ", \"screen\": " + rect_json(screen);
}

HWND main_window() { return FindWindowW(L"Quorbel", nullptr); }

template <class Found>
bool wait_for(int milliseconds, Found found) {
  for (int waited = 0;; waited += 50) {
    if (found()) return true;
    if (waited >= milliseconds) return false;
    Sleep(50);
  }
}

// What the window shows when a wait gave up, for the test's failure message.
int timed_out(HWND window) {
  const std::wstring text =
      window_text(GetDlgItem(window, 110)) + L" | " + window_text(GetDlgItem(window, 109));
  std::fputs(("timed out; status and log: " + utf8(text) + "\n").c_str(), stderr);
  return 1;
}

int print(const std::string& json) {
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputs("\n", stdout);
  return 0;
}

std::string control_json(HWND child) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                "\"id\": %d, \"style\": %lu, \"exstyle\": %lu, \"checked\": %d, "
                "\"enabled\": %d",
                GetDlgCtrlID(child), static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(child, GWL_EXSTYLE)),
                static_cast<int>(SendMessageW(child, BM_GETCHECK, 0, 0)),
                IsWindowEnabled(child) ? 1 : 0);
  return "{\"class\": " + json_string(class_of(child)) +
         ", \"text\": " + json_string(window_text(child)) + ", " + numbers + ", " +
         place_json(child) + "}";
}

int controls() {
  HWND window = main_window();
  if (window == nullptr) return 1;
  RECT client;
  GetClientRect(window, &client);
  std::string json = "{\"title\": " + json_string(window_text(window)) +
                     ", \"client\": " + rect_json(client) + ", \"controls\": [";
  bool first = true;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    json += std::string(first ? "" : ", ") + control_json(child);
    first = false;
  }
  return print(json + "]}");
}

// The control that has the keyboard focus in the main window's thread: its
// id, text and class.
int focus() {
  HWND window = main_window();
  if (window == nullptr) return 1;
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ||
      info.hwndFocus == nullptr)
    return print("{\"id\": null}");
  return print("{\"id\": " + std::to_string(GetDlgCtrlID(info.hwndFocus)) +
               ", \"text\": " + json_string(window_text(info.hwndFocus)) +
               ", \"class\": " + json_string(class_of(info.hwndFocus)) + "}");
}

// A message box of the program: a top-level dialog of the main window's thread.
HWND find_message_box() {
  HWND window = main_window();
  if (window == nullptr) return nullptr;
  struct Search {
    DWORD thread;
    HWND found;
  } search{GetWindowThreadProcessId(window, nullptr), nullptr};
  EnumThreadWindows(
      search.thread,
      [](HWND candidate, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (class_of(candidate) == L"#32770" && IsWindowVisible(candidate)) {
          s->found = candidate;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The main window's message box, or with a title, a message box of a program
// that has no main window.
int message_box(int milliseconds, const std::wstring& title = L"") {
  HWND box = nullptr;
  const auto find = [&] {
    if (title.empty()) return find_message_box();
    HWND found = FindWindowW(L"#32770", title.c_str());
    return found != nullptr && IsWindowVisible(found) ? found : nullptr;
  };
  if (!wait_for(milliseconds, [&] { return (box = find()) != nullptr; })) return 1;
  std::wstring text;
  std::string buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (class_of(child) == L"Static") {
      text += window_text(child);
    } else if (class_of(child) == L"Button") {
      const bool is_default = (GetWindowLongW(child, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
      buttons += std::string(buttons.empty() ? "" : ", ") +
                 "{\"text\": " + json_string(window_text(child)) + ", \"default\": " +
                 (is_default ? "true" : "false") + ", " + place_json(child) + "}";
    }
  }
  return print("{\"title\": " + json_string(window_text(box)) + ", \"text\": " + json_string(text) +
               ", \"buttons\": [" + buttons + "]}");
}

HWND control(int id) { return GetDlgItem(main_window(), id); }

// Types a text into the file name field of the program's open-file dialog
// (the combo box 1148, or the edit 1152 of an older dialog) and presses its
// Open button, as a user who typed the names would.
int open_files(int milliseconds, const std::wstring& names) {
  HWND dialog = nullptr;
  if (!wait_for(milliseconds, [&] { return (dialog = find_message_box()) != nullptr; })) return 1;
  HWND field = GetDlgItem(dialog, 1148);
  if (field == nullptr) field = GetDlgItem(dialog, 1152);
  if (field == nullptr) return 1;
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(names.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return print("{\"title\": " + json_string(window_text(dialog)) + "}");
}

// The text of a tree item in another process: the item record and its text
// buffer must live in that process's memory.
std::wstring tree_item_text(HWND tree, HTREEITEM item) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(tree, &process_id);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (process == nullptr) return L"";
  constexpr int TEXT_UNITS = 520;
  const SIZE_T size = sizeof(TVITEMW) + TEXT_UNITS * sizeof(wchar_t);
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  std::wstring text;
  if (remote != nullptr) {
    TVITEMW record = {};
    record.mask = TVIF_TEXT | TVIF_HANDLE;
    record.hItem = item;
    record.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
    record.cchTextMax = TEXT_UNITS;
    wchar_t buffer[TEXT_UNITS] = {};
    if (WriteProcessMemory(process, remote, &record, sizeof record, nullptr) &&
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
        ReadProcessMemory(process, remote + sizeof(TVITEMW), buffer, sizeof buffer - 2, nullptr))
      text = buffer;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

// The folder browser's tree and the texts of its selected item and of that
// item's ancestors, the item first; empty while there is none.
std::vector<std::wstring> browser_selection() {
  HWND box = find_message_box();
  if (box == nullptr) return {};
  HWND tree = nullptr;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        if (class_of(child) != L"SysTreeView32") return TRUE;
        *reinterpret_cast<HWND*>(data) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tree));
  if (tree == nullptr) return {};
  std::vector<std::wstring> chain;
  for (auto item = reinterpret_cast<HTREEITEM>(
           SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
       item != nullptr; item = reinterpret_cast<HTREEITEM>(SendMessageW(
                            tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item))))
    chain.push_back(tree_item_text(tree, item));
  return chain;
}

// The texts of the selected item's children, for a failure's message.
std::string browser_children() {
  HWND box = find_message_box();
  HWND tree = box == nullptr ? nullptr : FindWindowExW(box, nullptr, L"SysTreeView32", nullptr);
  if (tree == nullptr) return "";
  std::string out;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  for (item = reinterpret_cast<HTREEITEM>(
           SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
       item != nullptr; item = reinterpret_cast<HTREEITEM>(SendMessageW(
                            tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
    out += json_string(tree_item_text(tree, item)) + " ";
  return out;
}

// Waits until the browser shows the folder selected whose path ends with the
// given names (the last folder first), as a user would see it before OK.
int wait_browser_selection(int milliseconds, const std::vector<std::wstring>& names) {
  std::vector<std::wstring> seen;
  const auto shows_the_folder = [&] {
    seen = browser_selection();
    if (seen.size() < names.size()) return false;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (seen[i] != names[i]) return false;
    return true;
  };
  std::string chain;
  const bool found = wait_for(milliseconds, shows_the_folder);
  for (const std::wstring& text : seen) chain += std::string(chain.empty() ? "" : ", ") + json_string(text);
  if (!found) {
    std::fputs(("timed out; the browser shows selected: [" + chain + "]; below it: " +
                browser_children() + "\n").c_str(), stderr);
    return 1;
  }
  return print("{\"selected\": [" + chain + "]}");
}



// The manifest of an executable as Windows finds it, and whether it holds icons.
// The version block as Windows reads it: the fixed file version and the
// product version text, as JSON fields.
std::string version_fields(const std::wstring& exe) {
  DWORD unused = 0;
  std::vector<char> block(GetFileVersionInfoSizeW(exe.c_str(), &unused));
  std::wstring file_version;
  std::wstring product_version;
  if (!block.empty() &&
      GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(block.size()), block.data())) {
    void* value = nullptr;
    UINT size = 0;
    if (VerQueryValueW(block.data(), L"\\", &value, &size) && size >= sizeof(VS_FIXEDFILEINFO)) {
      const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
      file_version = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                     std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                     std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                     std::to_wstring(LOWORD(fixed->dwFileVersionLS));
    }
    if (VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", &value,
                       &size))
      product_version = static_cast<const wchar_t*>(value);
  }
  return "\"file_version\": " + json_string(file_version) +
         ", \"product_version\": " + json_string(product_version);
}

int resources(const std::wstring& exe) {
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return 1;
  std::string manifest;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    manifest.assign(bytes, SizeofResource(module, found));
  }
  int icons = 0;  // RT_GROUP_ICON entries
  EnumResourceNamesW(
      module, MAKEINTRESOURCEW(14),
      [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL {
        ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&icons));
  FreeLibrary(module);
  std::wstring wide_manifest(manifest.begin(), manifest.end());
  return print("{\"manifest\": " + json_string(wide_manifest) +
               ", \"icons\": " + std::to_string(icons) + ", " + version_fields(exe) + "}");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  const auto number = [&](std::size_t i) { return i < args.size() ? _wtoi(args[i].c_str()) : 0; };
  const std::wstring command = args.empty() ? L"" : args[0];

  if (command == L"wait-window") {
    return wait_for(number(1),
                    [] {
                      HWND w = main_window();
                      return w != nullptr && IsWindowVisible(w);
                    })
               ? print("{}")
               : 1;
  }
  if (command == L"controls") return controls();
  if (command == L"control" && args.size() >= 2) {
    HWND found = control(number(1));
    return found == nullptr ? 1 : print(control_json(found));
  }
  if (command == L"focus") return focus();
  if (command == L"open-files" && args.size() >= 3) return open_files(number(1), args[2]);
  if (command == L"browser-selection" && args.size() >= 3)
    return wait_browser_selection(number(1), {args.begin() + 2, args.end()});
  if (command == L"message-box") return message_box(number(1), args.size() > 2 ? args[2] : L"");
  if (command == L"wait-run" && args.size() >= 3) {
    // The run is over: Generate is enabled again and the log ends with the line.
    const std::wstring ending = args[1] + L"\r\n";
    const auto log_ends_so = [&] {
      const std::wstring log = window_text(control(109));
      return log.size() >= ending.size() &&
             log.compare(log.size() - ending.size(), ending.size(), ending) == 0;
    };
    return wait_for(number(2), [&] { return IsWindowEnabled(control(108)) && log_ends_so(); })
               ? print("{\"log\": " + json_string(window_text(control(109))) +
                       ", \"status\": " + json_string(window_text(control(110))) + "}")
               : timed_out(main_window());
  }
  if (command == L"wait-status" && args.size() >= 3) {
    return wait_for(number(2),
                    [&] {
                      return IsWindowEnabled(control(108)) && window_text(control(110)) == args[1];
                    })
               ? print("{\"log\": " + json_string(window_text(control(109))) + "}")
               : timed_out(main_window());
  }
  if (command == L"text" && args.size() >= 2) {
    return print("{\"text\": " + json_string(window_text(control(number(1)))) + "}");
  }
  if (command == L"resources" && args.size() >= 2) return resources(args[1]);
  if (command == L"set-text" && args.size() >= 3) {
    SendMessageW(control(number(1)), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[2].c_str()));
    return print("{}");
  }
  if (command == L"generate-then-close") {
    // Both land in the queue at once: the close arrives while the run is under way.
    HWND window = main_window();
    if (window == nullptr) return 1;
    PostMessageW(window, WM_COMMAND, 108, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    return print("{}");
  }
  if (command == L"close") {
    HWND window = main_window();
    if (window == nullptr) return 1;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return print("{}");
  }
  std::fputs(
      "usage: ui_probe wait-window MS | controls | control ID | focus | message-box MS [TITLE]"
      " | open-files MS NAMES"
      " | wait-run LAST_LOG_LINE MS | wait-status TEXT MS | text ID | resources EXE"
      " | set-text ID TEXT | generate-then-close | close"
      " | browser-selection MS FOLDER PARENT...\n",
      stderr);
  return 2;
}
