// Looks at and pokes the running window program from outside, as a test
// would with a person's eyes: finds the main window by its class, reads its
// controls and message boxes, and posts what a user's actions would post.
// Prints one JSON object (UTF-8) per command; exit code 1 when it timed out.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The first call, with no output buffer, returns the number of bytes needed and the second fills a
// string of that size. An explicit length is passed, so no terminator is counted or written. Empty
// text returns early because WideCharToMultiByte treats a length of zero as an error.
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

// Sends the messages itself because GetWindowText does not fetch the text of a control in another
// process, whereas Windows carries the WM_GETTEXT buffer across.
std::wstring window_text(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  // One unit more than the length leaves room for the terminator. WM_GETTEXT returns the units
  // copied without it, so the resize below drops the terminator and also any slack if the text
  // shrank between the two messages.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::wstring class_of(HWND window) {
  // Zeroed, so a window that has gone in the meantime gives an empty name instead of garbage.
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Writes left, top, width and height, not the right and bottom edges: a RECT of 10, 20, 110, 45
// becomes [10, 20, 100, 25].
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
  // A null source window stands for the screen. A RECT is laid out as two POINTs, so both corners
  // are converted in place with a count of 2.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&client), 2);
  return "\"rect\": " + rect_json(client) + ", \"screen\": " + rect_json(screen);
}

HWND main_window() { return FindWindowW(L"Quorbel", nullptr); }

// Tests the condition before the time, so a limit of 0 still makes one check. With 120 the checks
// come after 0, 50, 100 and 150 ms of sleep; time spent inside the condition itself is not
// counted.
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
  // Control 110 is the status and 109 the log, the same ids that wait-run and wait-status read.
  // The text goes to stderr, which keeps stdout for JSON alone.
  const std::wstring text =
      window_text(GetDlgItem(window, 110)) + L" | " + window_text(GetDlgItem(window, 109));
  std::fputs(("timed out; status and log: " + utf8(text) + "\n").c_str(), stderr);
  return 1;
}

// Returns 0 so that a command can print its answer and hand back its exit code in one statement.
int print(const std::string& json) {
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputs("\n", stdout);
  return 0;
}

// Every control is asked for its check state whatever its class, so "checked" has a meaning only
// for check boxes and radio buttons.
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

// Null while the editor is not open, which is exactly what editor-gone waits for.
HWND names_editor() { return FindWindowW(L"QuorbelNames", nullptr); }

// The names editor's controls: 200 and up, the list view 203.
constexpr int EDITOR_LIST = 203;
constexpr int EDITOR_FILTER = 201;

int controls(HWND window) {
  if (window == nullptr) return 1;
  RECT client;
  GetClientRect(window, &client);
  std::string json = "{\"title\": " + json_string(window_text(window)) +
                     ", \"client\": " + rect_json(client) + ", \"controls\": [";
  bool first = true;
  // Visits direct children only, in Z order from the top, and the JSON array keeps that order.
  // Controls nested inside another control are not listed.
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    json += std::string(first ? "" : ", ") + control_json(child);
    first = false;
  }
  return print(json + "]}");
}

// The control that has the keyboard focus in the main window's thread,
// which the names editor shares: its id, text and class.
int focus() {
  HWND window = main_window();
  if (window == nullptr) return 1;
  // GetFocus would see only this process's own thread, so the other thread's state is asked for
  // instead. The call fails unless cbSize is filled in first.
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
  // The lambda captures nothing because it must convert to a plain callback pointer, so the search
  // record travels through the LPARAM. Returning FALSE stops the enumeration at the first match.
  EnumThreadWindows(
      search.thread,
      [](HWND candidate, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        // #32770 is the system's class for dialog boxes in general, so the file dialog and the
        // folder browser match as well; file_dialog and browser_selection depend on that. Hidden
        // dialogs are passed over.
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
  // The condition stores the handle in box as it tests it, so after a successful wait box is the
  // window that was found.
  if (!wait_for(milliseconds, [&] { return (box = find()) != nullptr; })) return 1;
  std::wstring text;
  std::string buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (class_of(child) == L"Static") {
      text += window_text(child);
    } else if (class_of(child) == L"Button") {
      // The low four bits of a button's style hold its type; the mask keeps flags such as
      // WS_TABSTOP from spoiling the comparison.
      const bool is_default = (GetWindowLongW(child, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
      buttons += std::string(buttons.empty() ? "" : ", ") +
                 "{\"text\": " + json_string(window_text(child)) +
                 ", \"default\": " + (is_default ? "true" : "false") + ", " + place_json(child) +
                 "}";
    }
  }
  return print("{\"title\": " + json_string(window_text(box)) + ", \"text\": " + json_string(text) +
               ", \"buttons\": [" + buttons + "]}");
}

HWND control(int id) { return GetDlgItem(main_window(), id); }

// The text of a tree item in another process: the item record and its text
// buffer must live in that process's memory.
std::wstring tree_item_text(HWND tree, HTREEITEM item) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(tree, &process_id);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (process == nullptr) return L"";
  constexpr int TEXT_UNITS = 520;
  // One block holds both parts: the TVITEMW at its start and 520 text units directly after it.
  const SIZE_T size = sizeof(TVITEMW) + TEXT_UNITS * sizeof(wchar_t);
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  std::wstring text;
  if (remote != nullptr) {
    TVITEMW record = {};
    record.mask = TVIF_TEXT | TVIF_HANDLE;
    record.hItem = item;
    // This address is valid only in the tree's process. It is stored here for the control to write
    // through and must not be dereferenced on this side.
    record.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
    record.cchTextMax = TEXT_UNITS;
    wchar_t buffer[TEXT_UNITS] = {};
    // Each step needs the one before it: the record is copied over, the control fills the text
    // buffer, and the text is copied back. If one fails, the result stays empty. Only 519 of the
    // 520 units are read, so the last one in the zeroed local buffer remains a terminator.
    if (WriteProcessMemory(process, remote, &record, sizeof record, nullptr) &&
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
        ReadProcessMemory(process, remote + sizeof(TVITEMW), buffer, sizeof buffer - 2, nullptr))
      text = buffer;
    // SendMessageW has returned by now, so the control is done with the block. MEM_RELEASE
    // requires a size of 0 and frees all of it.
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
  // EnumChildWindows also descends into nested children, so the tree is found even when it sits
  // inside another control of the dialog.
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
  // Starts at the selected item and climbs by parent until there is none. A folder B inside A
  // below Root gives B, A, Root.
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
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
  // Steps from the selected item to its first child and then along the siblings, so only one level
  // below the selection is listed.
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
  // Declared outside the condition so that the last selection seen survives the wait and can be
  // printed whether it succeeded or not.
  std::vector<std::wstring> seen;
  const auto shows_the_folder = [&] {
    seen = browser_selection();
    // Only as many entries as there are names are compared, so higher ancestors need not be given.
    // The names B, A match the chain B, A, Root, but a chain of just B is too short.
    if (seen.size() < names.size()) return false;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (seen[i] != names[i]) return false;
    return true;
  };
  std::string chain;
  const bool found = wait_for(milliseconds, shows_the_folder);
  for (const std::wstring& text : seen)
    chain += std::string(chain.empty() ? "" : ", ") + json_string(text);
  if (!found) {
    std::fputs(("timed out; the browser shows selected: [" + chain +
                "]; below it: " + browser_children() + "\n")
                   .c_str(),
               stderr);
    return 1;
  }
  return print("{\"selected\": [" + chain + "]}");
}

// Memory in another process for a record and a text buffer after it, freed
// with the object.
class RemoteBuffer {
 public:
  // Does not report failure itself: a process that cannot be opened or memory that cannot be had
  // leaves remote_ null, and write() and read() then return false.
  RemoteBuffer(HWND window, SIZE_T size) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    process_ =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
    if (process_ != nullptr)
      remote_ = static_cast<char*>(
          VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  }
  ~RemoteBuffer() {
    // The memory goes first, because freeing it needs the process handle that is closed next.
    if (remote_ != nullptr) VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  // Not copyable, since two objects would free the same block and close the same handle.
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  char* address() const { return remote_; }
  // The offset is in bytes from the start of the block; rows() uses it in read() to skip the
  // record and reach the text behind it.
  bool write(const void* bytes, SIZE_T size, SIZE_T at = 0) const {
    return remote_ != nullptr && WriteProcessMemory(process_, remote_ + at, bytes, size, nullptr);
  }
  bool read(void* bytes, SIZE_T size, SIZE_T at = 0) const {
    return remote_ != nullptr && ReadProcessMemory(process_, remote_ + at, bytes, size, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  char* remote_ = nullptr;
};

HWND editor_control(int id) { return GetDlgItem(names_editor(), id); }

int item_count() {
  // The count is the message's own result, so no memory in the editor's process is needed, unlike
  // for the texts.
  return static_cast<int>(SendMessageW(editor_control(EDITOR_LIST), LVM_GETITEMCOUNT, 0, 0));
}

// The texts of the editor's first rows, every column, and which are selected.
int rows(int most) {
  HWND list = editor_control(EDITOR_LIST);
  if (list == nullptr) return 1;
  constexpr int TEXT_UNITS = 260;
  RemoteBuffer remote(list, sizeof(LVITEMW) + TEXT_UNITS * sizeof(wchar_t));
  const int count = item_count();
  // The list view has no message for its number of columns, so its header control is asked.
  const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  std::string json = "{\"count\": " + std::to_string(count) + ", \"rows\": [";
  std::string selected;
  // At most the requested number of rows is printed, while "count" still gives the full number.
  // The selected rows are likewise gathered only among those printed.
  for (int row = 0; row < count && row < most; ++row) {
    json += row == 0 ? "[" : ", [";
    for (int column = 0; column < columns; ++column) {
      LVITEMW item = {};
      item.iSubItem = column;
      item.pszText = reinterpret_cast<wchar_t*>(remote.address() + sizeof(LVITEMW));
      item.cchTextMax = TEXT_UNITS;
      wchar_t text[TEXT_UNITS] = {};
      // The record is written again for each cell because iSubItem changes with the column; the
      // row travels in the message's wParam.
      if (remote.write(&item, sizeof item))
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.address()));
      // Leaves out the last unit of the zeroed local buffer, so the text is terminated even if it
      // fills all 259 units read.
      remote.read(text, sizeof text - sizeof(wchar_t), sizeof(LVITEMW));
      json += (column == 0 ? "" : ", ") + json_string(text);
    }
    json += "]";
    if (SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED)
      selected += (selected.empty() ? "" : ", ") + std::to_string(row);
  }
  return print(json + "], \"selected\": [" + selected + "]}");
}

// Selects the rows given, and only them; the first gets the focus.
bool select_rows(const std::vector<int>& chosen) {
  HWND list = editor_control(EDITOR_LIST);
  if (list == nullptr) return false;
  RemoteBuffer remote(list, sizeof(LVITEMW));
  // The mask names the bits to change and the state gives their new values, so a bit in the mask
  // but not in the state is cleared and the others keep theirs.
  const auto set_state = [&](int row, UINT state, UINT mask) {
    LVITEMW item = {};
    item.stateMask = mask;
    item.state = state;
    if (remote.write(&item, sizeof item))
      SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.address()));
  };
  // Row -1 addresses all rows at once. This has to come first, or rows selected earlier would stay
  // selected beside the new ones; with no rows given it is the only step and leaves nothing
  // selected.
  set_state(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // For rows 4 and 7, row 4 becomes selected and focused and row 7 only selected. The focus bit is
  // in the mask for the first row alone, so later rows do not touch it.
  for (std::size_t i = 0; i < chosen.size(); ++i)
    set_state(chosen[i], LVIS_SELECTED | (i == 0 ? LVIS_FOCUSED : 0),
              LVIS_SELECTED | (i == 0 ? LVIS_FOCUSED : 0));
  return true;
}

// The open in-place edit of a name: its text set, then Enter or Escape as
// the keyboard gives them.
int end_edit(const std::wstring& text, const std::wstring& key) {
  HWND edit = nullptr;
  // The list returns a null handle while no name is being edited, so this allows up to five
  // seconds for the edit box to appear.
  if (!wait_for(5000, [&] {
        edit = reinterpret_cast<HWND>(
            SendMessageW(editor_control(EDITOR_LIST), LVM_GETEDITCONTROL, 0, 0));
        return edit != nullptr;
      }))
    return 1;
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // Anything other than "escape" counts as Enter.
  const WPARAM vk = key == L"escape" ? VK_ESCAPE : VK_RETURN;
  // Posted, so the keys pass through the program's message loop as typed ones do, and the command
  // does not wait for the edit to end. The lParam carries a repeat count of 1; for the release,
  // bits 30 and 31 are added to say that the key was down and is now going up.
  PostMessageW(edit, WM_KEYDOWN, vk, 1);
  PostMessageW(edit, WM_KEYUP, vk, 1 | (3u << 30));
  return print("{}");
}

// Where a row of the editor's list lies on the screen.
int row_place(int row) {
  HWND list = editor_control(EDITOR_LIST);
  RemoteBuffer remote(list, sizeof(RECT));
  RECT rect = {};
  // LVM_GETITEMRECT takes its request from the left field: this asks for the label's rectangle,
  // not the whole row's. That is why the RECT is written to the other process before it is read
  // back.
  rect.left = LVIR_LABEL;
  if (!remote.write(&rect, sizeof rect) ||
      !SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.address())) ||
      !remote.read(&rect, sizeof rect))
    return 1;
  // The list answers in its own client coordinates; the null target turns both corners into screen
  // positions.
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return print("{\"screen\": " + rect_json(rect) + "}");
}

// How long the editor takes to show the list of so many lines after Names...
// is clicked, in milliseconds.
int time_open(int lines, int milliseconds) {
  HWND button = control(112);
  if (button == nullptr) return 1;
  const DWORD start = GetTickCount();
  // Posted and not sent, so that polling starts at once instead of after the button's handler has
  // returned.
  PostMessageW(button, BM_CLICK, 0, 0);
  // The editor must be visible and hold exactly the expected number of rows, so a list still being
  // filled does not end the wait. Since wait_for sleeps 50 ms between checks, the measured time is
  // only that fine.
  if (!wait_for(milliseconds, [&] {
        HWND editor = names_editor();
        return editor != nullptr && IsWindowVisible(editor) && item_count() == lines;
      }))
    return 1;
  return print("{\"ms\": " + std::to_string(GetTickCount() - start) + "}");
}

// The filter typed a character at a time: the longest wait for the rows of
// one character, and the rows shown at the end.
int time_filter(const std::wstring& text) {
  HWND box = editor_control(EDITOR_FILTER);
  if (box == nullptr) return 1;
  DWORD longest = 0;
  // Sets each prefix in turn: "abc" is entered as "a", "ab" and "abc". Empty text makes no step
  // and reports a longest wait of 0.
  for (std::size_t n = 1; n <= text.size(); ++n) {
    const std::wstring typed = text.substr(0, n);
    const DWORD start = GetTickCount();
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    // A message through the window's queue: the rows are shown once it is back.
    SendMessageW(editor_control(EDITOR_LIST), LVM_GETITEMCOUNT, 0, 0);
    // The tick counts are unsigned, so the difference stays right even when the counter wraps
    // between the two readings.
    longest = std::max(longest, GetTickCount() - start);
  }
  return print("{\"longest_ms\": " + std::to_string(longest) +
               ", \"count\": " + std::to_string(item_count()) + "}");
}

// The file dialog of the program: the names typed into its file name box,
// then Open.
int file_dialog(int milliseconds, const std::wstring& names) {
  HWND dialog = nullptr;
  if (!wait_for(milliseconds, [&] { return (dialog = find_message_box()) != nullptr; })) return 1;
  constexpr int FILE_NAME_BOX = 0x47c;  // cmb13
  HWND box = GetDlgItem(dialog, FILE_NAME_BOX);
  // The file name box may be a combo box or a plain edit control depending on the dialog, so the
  // second id is tried when the first is absent.
  if (box == nullptr) box = GetDlgItem(dialog, 0x480);  // edt1
  if (box == nullptr) return 1;
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(names.c_str()));
  // The same message that a click on the button sends to its dialog: the button's id and
  // BN_CLICKED in wParam, its handle in lParam.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return print("{\"title\": " + json_string(window_text(dialog)) + "}");
}

// The manifest of an executable as Windows finds it, and whether it holds icons.
// The version block as Windows reads it: the fixed file version and the
// product version text, as JSON fields.
std::string version_fields(const std::wstring& exe) {
  DWORD unused = 0;
  // The size is 0 for a file with no version block. The vector is then empty, the queries are
  // skipped and both fields come out as empty strings.
  std::vector<char> block(GetFileVersionInfoSizeW(exe.c_str(), &unused));
  std::wstring file_version;
  std::wstring product_version;
  if (!block.empty() &&
      GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(block.size()), block.data())) {
    void* value = nullptr;
    UINT size = 0;
    // The backslash asks for the fixed part of the block. The pointer returned leads into block
    // itself, so it is not freed and holds only while block lives.
    if (VerQueryValueW(block.data(), L"\\", &value, &size) && size >= sizeof(VS_FIXEDFILEINFO)) {
      const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
      // Each 32-bit field packs two 16-bit numbers: 0x00010002 and 0x00030004 give 1.2.3.4.
      file_version = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                     std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                     std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                     std::to_wstring(LOWORD(fixed->dwFileVersionLS));
    }
    // Looks under one particular language and code page only; an executable that keeps its strings
    // under another leaves the product version empty.
    if (VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", &value, &size))
      product_version = static_cast<const wchar_t*>(value);
  }
  return "\"file_version\": " + json_string(file_version) +
         ", \"product_version\": " + json_string(product_version);
}

int resources(const std::wstring& exe) {
  // Mapped as data only: none of the executable's code runs and its imports are not loaded.
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return 1;
  std::string manifest;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    // Resource data has no terminator, so the length comes from SizeofResource. The bytes are
    // copied because they belong to the module, which is released below.
    manifest.assign(bytes, SizeofResource(module, found));
  }
  int icons = 0;  // RT_GROUP_ICON entries
  // Called once for each icon group, not for each image size within it. The counter is reached
  // through the last parameter, and without icons it stays 0.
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
  // The program's own name is left out, so args[0] is the command and args[1] its first parameter.
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  // A missing or non-numeric argument reads as 0, so a wait given no time checks once and gives
  // up.
  const auto number = [&](std::size_t i) { return i < args.size() ? _wtoi(args[i].c_str()) : 0; };
  const std::wstring command = args.empty() ? L"" : args[0];

  // Takes a plain function so that the main window and the names editor share it. The window is
  // looked up anew at each check, and one that exists but is still hidden does not count.
  const auto wait_visible = [&](HWND (*find)()) {
    return wait_for(number(1),
                    [find] {
                      HWND w = find();
                      return w != nullptr && IsWindowVisible(w);
                    })
               ? print("{}")
               : 1;
  };
  if (command == L"wait-window") return wait_visible(main_window);
  if (command == L"controls") return controls(main_window());
  if (command == L"editor-controls") return controls(names_editor());
  if (command == L"wait-editor") return wait_visible(names_editor);
  if (command == L"editor-gone") {
    return wait_for(number(1), [] { return names_editor() == nullptr; }) ? print("{}") : 1;
  }
  // Commands that need arguments test for them here, so a call with too few matches no branch and
  // ends at the usage text.
  if (command == L"control" && args.size() >= 2) {
    HWND found = control(number(1));
    return found == nullptr ? 1 : print(control_json(found));
  }
  if (command == L"focus") return focus();
  if (command == L"rows") return rows(args.size() > 1 ? number(1) : 100);
  if (command == L"select-rows") {
    std::vector<int> chosen;
    for (std::size_t i = 1; i < args.size(); ++i) chosen.push_back(number(i));
    return select_rows(chosen) ? print("{}") : 1;
  }
  if (command == L"begin-edit" && args.size() >= 2) {
    select_rows({number(1)});
    HWND list = editor_control(EDITOR_LIST);
    SetForegroundWindow(names_editor());
    // The message returns the handle of the edit box it opened, so zero means that no edit began.
    // The box stays open for a later end-edit command.
    return SendMessageW(list, LVM_EDITLABELW, number(1), 0) != 0 ? print("{}") : 1;
  }
  if (command == L"end-edit" && args.size() >= 3) return end_edit(args[1], args[2]);
  if (command == L"row-place" && args.size() >= 2) return row_place(number(1));
  if (command == L"editor-text" && args.size() >= 2)
    return print("{\"text\": " + json_string(window_text(editor_control(number(1)))) + "}");
  if (command == L"editor-set-text" && args.size() >= 3) {
    SendMessageW(editor_control(number(1)), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(args[2].c_str()));
    return print("{}");
  }
  if (command == L"editor-close") {
    HWND editor = names_editor();
    if (editor == nullptr) return 1;
    PostMessageW(editor, WM_CLOSE, 0, 0);
    return print("{}");
  }
  if (command == L"time-open" && args.size() >= 3) return time_open(number(1), number(2));
  if (command == L"time-filter" && args.size() >= 2) return time_filter(args[1]);
  if (command == L"file-dialog" && args.size() >= 3) return file_dialog(number(1), args[2]);
  if (command == L"browser-selection" && args.size() >= 3)
    return wait_browser_selection(number(1), {args.begin() + 2, args.end()});
  if (command == L"message-box") return message_box(number(1), args.size() > 2 ? args[2] : L"");
  if (command == L"wait-run" && args.size() >= 3) {
    // The run is over: Generate is enabled again and the log ends with the line.
    const std::wstring ending = args[1] + L"\r\n";
    // The length is compared first because the subtraction would wrap round for a log shorter than
    // the ending.
    const auto log_ends_so = [&] {
      const std::wstring log = window_text(control(109));
      return log.size() >= ending.size() &&
             log.compare(log.size() - ending.size(), ending.size(), ending) == 0;
    };
    // Both conditions are needed: the button alone is also enabled before a run starts, and the
    // last line alone may appear before the run has finished. The log is fetched only once the
    // button is enabled.
    return wait_for(number(2), [&] { return IsWindowEnabled(control(108)) && log_ends_so(); })
               ? print("{\"log\": " + json_string(window_text(control(109))) +
                       ", \"status\": " + json_string(window_text(control(110))) + "}")
               : timed_out(main_window());
  }
  if (command == L"wait-status" && args.size() >= 3) {
    return wait_for(number(2),
                    [&] {
                      // The status must equal the argument in full, unlike the log in wait-run,
                      // where only the end is compared.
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
    // Posted messages keep their order, so the command is taken up before the close. The high word
    // of wParam is 0, which is BN_CLICKED, as from a real click on the button.
    PostMessageW(window, WM_COMMAND, 108, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    return print("{}");
  }
  if (command == L"close") {
    HWND window = main_window();
    if (window == nullptr) return 1;
    // Returns without waiting for the window to go, so success means only that the request was
    // queued.
    PostMessageW(window, WM_CLOSE, 0, 0);
    return print("{}");
  }
  std::fputs(
      "usage: ui_probe wait-window MS | controls | control ID | focus | message-box MS [TITLE]"
      " | wait-run LAST_LOG_LINE MS | wait-status TEXT MS | text ID | resources EXE"
      " | set-text ID TEXT | generate-then-close | close"
      " | browser-selection MS FOLDER PARENT..."
      " | editor-controls | wait-editor MS | editor-gone MS | rows [MOST] | select-rows ROW..."
      " | begin-edit ROW | end-edit TEXT return|escape | editor-text ID | editor-set-text ID TEXT"
      " | editor-close | time-open LINES MS | time-filter TEXT | file-dialog MS NAMES | focus"
      " | row-place ROW\n",
      stderr);
  // Differs from the 1 that commands return for a timeout or a missing window, so a mistyped call
  // can be told from a failed one.
  return 2;
}
