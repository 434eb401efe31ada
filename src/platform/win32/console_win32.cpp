#include "platform/console.h"

#include <windows.h>

#include <io.h>

#include <atomic>
#include <cstdio>

namespace quorbel {

namespace {

enum InterruptState : int { no_interrupt, interrupt_pending, interrupt_taken };

std::atomic<int> interrupt_state{no_interrupt};
std::atomic<ULONGLONG> interrupt_taken_at{0};  // GetTickCount64 when taken up

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  int expected = no_interrupt;
  if (interrupt_state.compare_exchange_strong(expected, interrupt_pending)) return TRUE;
  if (expected == interrupt_pending ||
      GetTickCount64() - interrupt_taken_at.load() < INTERRUPT_GRACE_MS)
    return TRUE;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), INTERRUPTED_EXIT);
  return TRUE;
}

// The console's output code page is the console's, not the process's: it is
// given back when the program ends.
class Utf8ConsoleOutput {
 public:
  Utf8ConsoleOutput() : previous_(GetConsoleOutputCP()) {
    if (previous_ != 0) SetConsoleOutputCP(CP_UTF8);
  }
  ~Utf8ConsoleOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (previous_ != 0) SetConsoleOutputCP(previous_);
  }
  Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
  Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

 private:
  UINT previous_;  // 0 without a console
};

}  // namespace

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

int stderr_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void install_interrupt_handler() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool interrupt_requested() {
  if (interrupt_state.load() == interrupt_pending) {
    // The time before the state: the handler reads them in the other order.
    interrupt_taken_at.store(GetTickCount64());
    interrupt_state.store(interrupt_taken);
  }
  return interrupt_state.load() != no_interrupt;
}

bool system_language_is_french() {
  return (GetUserDefaultUILanguage() & 0xFF) == LANG_FRENCH;
}

}  // namespace quorbel

int wmain(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::vector<std::u16string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  quorbel::Utf8ConsoleOutput utf8_output;
  return quorbel::console_main(std::move(arguments));
}
