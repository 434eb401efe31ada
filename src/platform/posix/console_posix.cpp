#include "platform/console.h"

#include <signal.h>
#include <unistd.h>

#include <string_view>

#include "common/text_encoding.h"

namespace quorbel {

namespace {

volatile sig_atomic_t interrupt_count = 0;

void on_interrupt(int) {
  if (interrupt_count > 0) {
    // The progress line may still be on the terminal; end it first.
    static const char newline = '\n';
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, &newline, 1);
    _exit(INTERRUPTED_EXIT);
  }
  interrupt_count = 1;
}

}  // namespace

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

void install_interrupt_handler() {
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes carry on; the scan sees the flag at its next check.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool interrupt_requested() { return interrupt_count != 0; }

bool system_language_is_french() { return false; }

// POSIX streams never translate line ends.
void set_binary_output(std::FILE*) {}

}  // namespace quorbel

// Arguments are bytes in the locale's encoding, UTF-8 in practice; bytes that
// are not UTF-8 survive the round trip through UTF-16 unchanged.
int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(quorbel::utf8_to_wide(argv[i]));
  return quorbel::console_main(std::move(arguments));
}
