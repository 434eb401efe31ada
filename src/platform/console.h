// The console around the command-line program: its arguments as paths,
// whether standard error is a terminal, Ctrl-C, the output encoding and the
// user's language where the system keeps one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quorbel {

// Every argument of the program as the core's paths are (POSIX: its bytes as
// they are; Windows: UTF-8), the program name first, from what main was
// given; on Windows from the system's own UTF-16 command line, which holds
// what the code page of main's arguments cannot.
std::vector<std::string> console_arguments(int argc, char** argv);

// For its lifetime, standard output and standard error carry UTF-8 (a
// Windows console's output code page is set, and given back at the end), and
// a reader that goes away (`| head`) does not end the process: writes then
// fail with EPIPE, the run goes on, and the exit code says it.
class ConsoleSession {
 public:
  ConsoleSession();
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

 private:
  // Windows: the console's, 0 without one; unused elsewhere.
  [[maybe_unused]] unsigned previous_code_page_ = 0;
};

// Exit code of a process ended by Ctrl-C.
inline constexpr int INTERRUPTED_EXIT = 130;

bool stdout_is_terminal();
bool stderr_is_terminal();
// The width of the terminal on standard error in columns; 0 when unknown.
int stderr_columns();

// From now on the first Ctrl-C only raises the request that
// interrupt_requested() reports; the first call that reports it takes it up.
// A further Ctrl-C either belongs to that request or ends the process at once
// with INTERRUPTED_EXIT, as interrupt_ends_at_once decides.
void install_interrupt_handler();
bool interrupt_requested();

// Whether the user's interface language, as the system keeps it, is French;
// false on a system that keeps none apart from the environment.
bool system_prefers_french();

// Whether the reader of stream, a pipe or a socket, has gone away (so that
// writing to it can only fail); false for anything else.
bool stream_reader_gone(std::FILE* stream);

// From now on the bytes written to stream reach it as they are, without the
// line-end translation of a text stream (for files in a format of their own).
void set_binary_output(std::FILE* stream);

}  // namespace quorbel
