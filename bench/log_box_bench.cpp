// The window program's log box fed as a run feeds it, under Wine on a
// virtual display: one reject line after another, the window pumped every
// 64th (as the scan does), then the closing show. Prints the time of the
// appends and of scrolling the full box.
//
//   log_box_bench [LINES] [--each]
//
// --each shows every line on its own, as a box fed line by line would.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

#include "window/log_box.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void drain_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int lines = argc > 1 ? _wtoi(argv[1]) : 65535;
  const bool each = argc > 2 && std::wstring(argv[2]) == L"--each";

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"LogBoxBench";
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, L"LogBoxBench", L"log box", WS_OVERLAPPEDWINDOW, 0, 0, 640, 520,
                                nullptr, nullptr, instance, nullptr);
  // The log box as the program makes it.
  HWND box = CreateWindowExW(
      0, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
      12, 262, 616, 218, window, nullptr, instance, nullptr);
  if (window == nullptr || box == nullptr) {
    std::fprintf(stderr, "no window: error %lu\n", GetLastError());
    return 1;
  }
  SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  quorbel::LogBox log;
  log.attach(box);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < lines; ++i) {
    wchar_t line[96];
    const int n = std::swprintf(
        line, 96, L"rejected (no AB signature): ROMS\\SET%03d\\GAME%05d.ROM", i / 1000, i);
    log.append(std::u16string_view(reinterpret_cast<const char16_t*>(line), n));
    if (each) log.show_all();
    if ((i & 63) == 0) {
      log.show_due();
      drain_messages();
    }
  }
  log.show_all();
  drain_messages();
  const double appends = seconds_since(start);

  const Clock::time_point scroll_start = Clock::now();
  for (WPARAM to : {SB_TOP, SB_BOTTOM}) {
    SendMessageW(box, WM_VSCROLL, to, 0);
    UpdateWindow(box);
  }
  const double scroll = seconds_since(scroll_start);

  const std::size_t units = log.text().size();
  std::printf(
      "%d lines%s: appends %.2f s (%.1f us a line), %zu units in the box; "
      "top and bottom %.3f s\n",
      lines, each ? " shown one by one" : "", appends, appends * 1e6 / lines, units, scroll);
  return 0;
}
