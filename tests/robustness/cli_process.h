// quorbel-cli run as a child process, as a user's shell would run it: output
// captured, resources limited, killed at a chosen moment or when it hangs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quorbel::testing {

// The quorbel-cli of this build.
const char* cli_program();

// The user "nobody", whom a test runs a second user's steps as.
inline constexpr uid_t NOBODY = 65534;
// The command, run as NOBODY with no group of the test's (setpriv).
std::vector<std::string> as_nobody(std::vector<std::string> command);

struct CliLimits {
  std::uint64_t address_space = 0;  // RLIMIT_AS in bytes, 0 for none
  // A runaway write fails instead of filling the disk.
  std::uint64_t file_size = 256ull << 20;
  int timeout_seconds = 60;
  std::vector<std::string> environment;  // "NAME=value", over the test's own
  // As the user "nobody" (setpriv), when the tests run as root, whom
  // permissions do not stop. The program runs from a copy that nobody may
  // reach; what it is given to read must lie in a TempFolder(Reach::everyone).
  bool as_nobody = false;
  // Where a background run's standard output and error go; empty: nowhere.
  std::string output_file;
};

struct CliResult {
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;
  bool timed_out = false;  // killed after timeout_seconds
  std::string out;
  std::string err;
};

// Runs quorbel-cli with the arguments and waits for its end.
CliResult run_cli(const std::vector<std::string>& arguments, const CliLimits& limits = {});

// A run started in the background, its output thrown away.
class CliProcess {
 public:
  explicit CliProcess(const std::vector<std::string>& arguments, const CliLimits& limits = {});
  ~CliProcess();  // a process still running is killed
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  void kill();       // SIGKILL
  void interrupt();  // SIGINT, as Ctrl-C
  // Exit code once it has ended, or nothing while it runs.
  std::optional<int> poll();
  // Exit code, or -1 when a signal ended it.
  int wait();

 private:
  std::unique_ptr<TempFolder> program_home_;  // outlives the process
  pid_t pid_ = -1;
};

}  // namespace quorbel::testing
