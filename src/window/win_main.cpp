// The entry point: the command tail and show command as the start-up code
// hands them over.
#include "window/command_tail.h"
#include "window/window_state.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const char16_t* tail = quorbel::command_tail(quorbel::utf16(GetCommandLineW()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  return quorbel::run_main(instance, nullptr, quorbel::wide(tail), show, quorbel::os_file_system());
}
