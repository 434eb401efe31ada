#include "platform/console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <string_view>

#include "platform/interrupt_rule.h"

namespace quorbel {

namespace {

volatile sig_atomic_t interrupt_seen = 0;
volatile sig_atomic_t interrupt_taken = 0;
// Milliseconds of the monotonic clock, as unsigned bit patterns.
volatile sig_atomic_t first_interrupt_at = 0;
volatile sig_atomic_t interrupt_taken_at = 0;

// clock_gettime may be called from a signal handler.
sig_atomic_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ms = static_cast<unsigned long long>(now.tv_sec) * 1000 +
                  static_cast<unsigned long long>(now.tv_nsec) / 1000000;
  return static_cast<sig_atomic_t>(static_cast<unsigned>(ms));
}

void on_interrupt(int) {
  const sig_atomic_t now = monotonic_ms();
  if (interrupt_seen == 0) {
    first_interrupt_at = now;
    interrupt_seen = 1;
    return;
  }
  if (!interrupt_ends_at_once(static_cast<unsigned>(now), static_cast<unsigned>(first_interrupt_at),
                              interrupt_taken != 0, static_cast<unsigned>(interrupt_taken_at)))
    return;
  // The progress line may still be on the terminal; end it first.
  static const char newline = '\n';
  [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, &newline, 1);
  _exit(INTERRUPTED_EXIT);
}

}  // namespace

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }
bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int stderr_columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void install_interrupt_handler() {
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  // One handler at a time: the state changes in one place only.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  // Interrupted reads and writes carry on; the scan sees the flag at its next check.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool interrupt_requested() {
  if (interrupt_seen != 0 && interrupt_taken == 0) {
    // Ctrl-C waits meanwhile: the handler never sees the request taken
    // without its time.
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigprocmask(SIG_BLOCK, &block, &previous);
    interrupt_taken_at = monotonic_ms();
    interrupt_taken = 1;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
  return interrupt_seen != 0;
}

bool system_prefers_french() { return false; }

bool stream_reader_gone(std::FILE* stream) {
  pollfd watched{fileno(stream), POLLOUT, 0};
  // A pipe without a reader answers POLLERR, a socket shut down POLLHUP.
  return poll(&watched, 1, 0) == 1 && (watched.revents & (POLLERR | POLLHUP)) != 0;
}

// POSIX streams never translate line ends.
void set_binary_output(std::FILE*) {}

// Arguments are bytes in the locale's encoding, UTF-8 in practice, and name
// files as they are.
std::vector<std::string> console_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// POSIX streams carry bytes as they are: UTF-8 already.
ConsoleSession::ConsoleSession() { signal(SIGPIPE, SIG_IGN); }

ConsoleSession::~ConsoleSession() = default;

}  // namespace quorbel
