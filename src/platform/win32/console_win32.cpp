#include "platform/console.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/interrupt_rule.h"
#include "platform/win32/long_path.h"

// The C runtime's own parse of the UTF-16 command line, the one a wmain
// entry is given (no wildcard expansion, as there).
struct CrtStartupInfo {
  int new_mode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expand_wildcards,
                              CrtStartupInfo* startup);

namespace quorbel {

namespace {

std::atomic<bool> interrupt_seen{false};
std::atomic<bool> interrupt_taken{false};
// GetTickCount64 in milliseconds, cut to unsigned: only differences count.
std::atomic<unsigned> first_interrupt_at{0};
std::atomic<unsigned> interrupt_taken_at{0};

unsigned tick_ms() { return static_cast<unsigned>(GetTickCount64()); }

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const unsigned now = tick_ms();
  if (!interrupt_seen.load()) {
    // The time before the flag: the flag's readers then find the time set.
    first_interrupt_at.store(now);
    interrupt_seen.store(true);
    return TRUE;
  }
  if (!interrupt_ends_at_once(now, first_interrupt_at.load(), interrupt_taken.load(),
                              interrupt_taken_at.load()))
    return TRUE;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), INTERRUPTED_EXIT);
  return TRUE;
}

}  // namespace

bool stdout_is_terminal() { return _isatty(_fileno(stdout)) != 0; }
bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

int stderr_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void install_interrupt_handler() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool interrupt_requested() {
  if (interrupt_seen.load() && !interrupt_taken.load()) {
    interrupt_taken_at.store(tick_ms());
    interrupt_taken.store(true);
  }
  return interrupt_seen.load();
}

bool system_prefers_french() { return (GetUserDefaultUILanguage() & 0xFF) == LANG_FRENCH; }

bool stream_reader_gone(std::FILE* stream) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE) return false;
  // A pipe whose reading end is closed cannot be peeked at either.
  if (PeekNamedPipe(handle, nullptr, 0, nullptr, nullptr, nullptr)) return false;
  const DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

void set_binary_output(std::FILE* stream) {
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
}

std::vector<std::string> console_arguments(int, char**) {
  int argc = 0;
  wchar_t** argv = nullptr;
  wchar_t** env = nullptr;
  CrtStartupInfo startup{0};
  // It fails only without memory, where the runtime's own start gives up too.
  if (__wgetmainargs(&argc, &argv, &env, 0, &startup) < 0 || argv == nullptr) std::abort();
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(utf8_of(argv[i]));
  return arguments;
}

// The console's output code page is the console's, not the process's: it is
// given back when the program ends.
ConsoleSession::ConsoleSession() : previous_code_page_(GetConsoleOutputCP()) {
  if (previous_code_page_ != 0) SetConsoleOutputCP(CP_UTF8);
}

ConsoleSession::~ConsoleSession() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
}

}  // namespace quorbel
