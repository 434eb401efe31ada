/*
 * Starts the program as a child, either run to its end with both outputs collected or left running
 * behind an object that can signal and reap it. Both ways build a Command before the fork, and the
 * child then only redirects its descriptors, sets its limits and execs. A run as nobody also gets
 * a temporary folder holding a copy of the program, which has to exist until the child is reaped.
 * Both decode the wait status alike: the exit code, or -1 for death by signal.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

extern char** environ;

namespace quorbel::testing {

// The setpriv words go in front, so {"prog", "x"} ends as "--clear-groups", "prog", "x". The path
// to setpriv is absolute because execve does not search PATH.
std::vector<std::string> as_nobody(std::vector<std::string> command) {
  const std::string id = std::to_string(NOBODY);
  command.insert(command.begin(),
                 {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  return command;
}

namespace {

// A run as nobody starts a copy of the program from a folder that every user
// may enter, since the build may lie in one that only its owner enters;
// nothing for a run as the test's own user.
std::unique_ptr<TempFolder> program_home(const CliLimits& limits) {
  if (!limits.as_nobody || geteuid() != 0) return nullptr;
  auto home = std::make_unique<TempFolder>(Reach::everyone);
  home->copy_program(cli_program());
  return home;
}

// What the child gets, made before fork: nothing is allocated after it.
struct Command {
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;

  Command(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          const TempFolder* program_home) {
    strings.push_back(
        program_home
            ? (program_home->path() / std::filesystem::path(cli_program()).filename()).string()
            : cli_program());
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    if (program_home) strings = as_nobody(std::move(strings));
    // Pointers are taken only once strings has its final contents, since a later insertion could
    // move the characters they point to.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    // A variable given here replaces the test's own of that name.
    auto overridden = [&](const char* variable) {
      for (const std::string& e : environment) {
        // The compared length includes the "=", so "PATH=/x" replaces "PATH=/bin" (5 characters
        // equal) but leaves "PATHEXT=y" alone.
        std::size_t name_end = e.find('=') + 1;
        if (std::strncmp(variable, e.c_str(), name_end) == 0) return true;
      }
      return false;
    };
    for (char** e = environ; *e != nullptr; ++e)
      if (!overridden(*e)) envp.push_back(*e);
    // These point into the caller's strings, which must stay alive until the fork.
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
};

void set_limit(int resource, std::uint64_t value) {
  // Zero keeps the limit inherited from the test.
  if (value == 0) return;
  rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  setrlimit(resource, &limit);
}

// In the child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void exec_child(const Command& command, const CliLimits& limits, int out_fd,
                             int err_fd) {
  // The copies made by dup2 stay open across exec, while the close-on-exec originals vanish there.
  dup2(out_fd, STDOUT_FILENO);
  dup2(err_fd, STDERR_FILENO);
  int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
  set_limit(RLIMIT_AS, limits.address_space);
  set_limit(RLIMIT_FSIZE, limits.file_size);
  // Past the limit a write fails (EFBIG), as on a full card, instead of the
  // signal ending the program.
  signal(SIGXFSZ, SIG_IGN);
  execve(command.argv[0], command.argv.data(), command.envp.data());
  // Reached only when execve fails; _exit skips the exit handlers and the stdio buffers copied
  // from the parent.
  _exit(127);
}

int decode_status(int status, int* signal_out) {
  if (WIFSIGNALED(status)) {
    if (signal_out) *signal_out = WTERMSIG(status);
    return -1;
  }
  return WEXITSTATUS(status);
}

int wait_for(pid_t pid, int* signal_out) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return decode_status(status, signal_out);
}

}  // namespace

const char* cli_program() { return QUORBEL_CLI; }

CliResult run_cli(const std::vector<std::string>& arguments, const CliLimits& limits) {
  CliResult result;
  const std::unique_ptr<TempFolder> home = program_home(limits);
  Command command(arguments, limits.environment, home.get());
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps a child forked by another test thread from holding a write end open, which
  // would delay the end of output here.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) exec_child(command, limits, out_pipe[1], err_pipe[1]);
  // While the parent held a write end, read would not report the end of output.
  close(out_pipe[1]);
  close(err_pipe[1]);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  // Both pipes are drained in one loop, so a child that fills one cannot block while the parent
  // waits on the other. A failed fork skips it and leaves exit_code at -1.
  while (pid > 0 && open_count > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a hang-up without data must reach read, whose 0 closes
      // the pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char block[4096];
      ssize_t n = read(fds[i].fd, block, sizeof block);
      if (n > 0) {
        sinks[i]->append(block, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores negative descriptors.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  if (pid > 0) result.exit_code = wait_for(pid, &result.signal);
  return result;
}

CliProcess::CliProcess(const std::vector<std::string>& arguments, const CliLimits& limits)
    : program_home_(program_home(limits)) {
  Command command(arguments, limits.environment, program_home_.get());
  int null_fd = limits.output_file.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                                           : open(limits.output_file.c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = fork();
  if (pid_ == 0) exec_child(command, limits, null_fd, null_fd);
  close(null_fd);
}

void CliProcess::interrupt() {
  // The guard matters: once reaped, pid_ is -1, and kill(-1) would signal every process the user
  // may signal.
  if (pid_ > 0) ::kill(pid_, SIGINT);
}

std::optional<int> CliProcess::poll() {
  if (pid_ <= 0) return -1;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  // The child is reaped, so its code is handed out once; later calls to poll or wait return -1.
  pid_ = -1;
  return decode_status(status, nullptr);
}

// Reaping here, before the members are destroyed, keeps the program's copy in place until the
// child has ended and leaves no zombie.
CliProcess::~CliProcess() {
  if (pid_ > 0) {
    kill();
    wait();
  }
}

void CliProcess::kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int CliProcess::wait() {
  if (pid_ <= 0) return -1;
  int code = wait_for(pid_, nullptr);
  pid_ = -1;
  return code;
}

}  // namespace quorbel::testing
