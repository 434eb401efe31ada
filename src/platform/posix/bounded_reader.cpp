#include "platform/posix/bounded_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/posix/read_at_fully.h"

namespace quorbel {

namespace {

// The most that one answer carries; a larger read is asked for in parts.
constexpr std::int32_t PART_BYTES = 256 * 1024;
constexpr std::int32_t FIRST_SECTOR_BYTES = 512;
// In an open's answer: a kind of file that is not opened.
constexpr std::int32_t REFUSED_KIND = -1;

struct OpenAnswer {
  std::int32_t error = 0;  // errno, REFUSED_KIND, or 0
  std::int32_t regular = 0;
  std::int64_t length = 0;
};

struct ReadRequest {
  std::int64_t offset = 0;
  std::int32_t length = 0;
  std::int32_t unused = 0;
};
// A read's answer: the count of bytes read and those bytes, or -errno.

#ifndef MSG_NOSIGNAL
constexpr int MSG_NOSIGNAL = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif

// The helper runs between fork and its end in a program that may have other
// threads: only calls that are safe there, and no allocation.

bool send_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool receive_all(int fd, void* out, std::size_t size) {
  auto* bytes = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A helper stuck in a wait must hold nothing of this program's: not the
// output that a caller reads to its end, not a lock on a folder.
void keep_only_socket(int socket, long open_max) {
  if (socket != 0) {
    ::dup2(socket, 0);
  }
#if defined(__linux__)
  if (::close_range(1, ~0U, 0) == 0) return;
#endif
  for (long fd = 1; fd < open_max; ++fd) ::close(static_cast<int>(fd));
}

bool readable_kind(const struct stat& info) {
  return S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)
#if defined(__APPLE__)
         || S_ISCHR(info.st_mode)  // macOS's raw disks are character devices
#endif
      ;
}

// What path names, opened only when it is of a kind to read; -1 and error
// (errno or REFUSED_KIND) when not.
int open_readable(const char* path, std::int32_t& error) {
  struct stat info;
#if defined(O_PATH)
  // The file's place first, which opens nothing, then the file at that place.
  const int place = ::open(path, O_PATH | O_CLOEXEC);
  if (place < 0 || ::fstat(place, &info) != 0) {
    error = errno;
    return -1;
  }
  if (!readable_kind(info)) {
    error = REFUSED_KIND;
    return -1;
  }
  char again[32] = "/proc/self/fd/";
  char digits[12];
  int count = 0;
  for (int n = place; count == 0 || n > 0; n /= 10)
    digits[count++] = static_cast<char>('0' + n % 10);
  std::size_t at = 14;
  while (count > 0) again[at++] = digits[--count];
  again[at] = '\0';
  const int fd = ::open(again, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#else
  if (::stat(path, &info) != 0) {
    error = errno;
    return -1;
  }
  if (!readable_kind(info)) {
    error = REFUSED_KIND;
    return -1;
  }
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat opened;
  if (fd >= 0 &&
      (::fstat(fd, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)) {
    error = REFUSED_KIND;
    return -1;
  }
#endif
  if (fd < 0) error = errno;
  return fd;
}

[[noreturn]] void serve(int socket, const char* path, char* buffer, long open_max) {
  keep_only_socket(socket, open_max);
  // Ctrl-C and the like end the helper, as they end this program.
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &by_default, nullptr);
  ::sigaction(SIGTERM, &by_default, nullptr);
  OpenAnswer answer;
  const int fd = open_readable(path, answer.error);
  struct stat info;
  if (fd >= 0 && ::fstat(fd, &info) != 0) answer.error = errno;
  if (answer.error == 0) {
    answer.regular = S_ISREG(info.st_mode) ? 1 : 0;
    answer.length =
        answer.regular ? static_cast<std::int64_t>(info.st_size) : ::lseek(fd, 0, SEEK_END);
    if (const std::int64_t got = read_at_fully(fd, buffer, FIRST_SECTOR_BYTES, 0); got < 0)
      answer.error = static_cast<std::int32_t>(-got);
  }
  if (!send_all(0, &answer, sizeof answer) || answer.error != 0) ::_exit(0);
  ReadRequest request;
  while (receive_all(0, &request, sizeof request)) {
    if (request.length < 0 || request.length > PART_BYTES) ::_exit(1);
    const std::int64_t got = read_at_fully(fd, buffer, request.length, request.offset);
    if (!send_all(0, &got, sizeof got) ||
        (got > 0 && !send_all(0, buffer, static_cast<std::size_t>(got))))
      ::_exit(0);
  }
  ::_exit(0);
}

}  // namespace

std::string no_answer_within(int bound_ms) {
  const int seconds = (bound_ms + 999) / 1000;
  return "no answer within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

Result<std::unique_ptr<BoundedReader>> BoundedReader::open(const std::string& path, int bound_ms) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return Status(Fault::unreadable, {}, errno);
  for (const int fd : pair) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#if defined(SO_NOSIGPIPE)
  const int on = 1;
  for (const int fd : pair) ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  // Made before the fork: the helper allocates nothing.
  std::vector<char> buffer(PART_BYTES);
  const long open_max = std::clamp(::sysconf(_SC_OPEN_MAX), 256L, 65536L);
  const pid_t helper = ::fork();
  if (helper == 0) {
    ::close(pair[0]);
    serve(pair[1], path.c_str(), buffer.data(), open_max);
  }
  const OsError forked = errno;
  ::close(pair[1]);
  if (helper < 0) {
    ::close(pair[0]);
    return Status(Fault::unreadable, {}, forked);
  }
  std::unique_ptr<BoundedReader> reader(new BoundedReader(helper, pair[0], bound_ms));
  OpenAnswer answer;
  if (Status got = reader->receive(&answer, sizeof answer); !got) return got;
  if (answer.error == REFUSED_KIND)
    return Status(Fault::unreadable, {}, 0, "neither a regular file nor a block device");
  if (answer.error != 0) return Status(Fault::unreadable, {}, answer.error);
  reader->regular_ = answer.regular != 0;
  reader->length_ = answer.length;
  return reader;
}

BoundedReader::~BoundedReader() {
  ::close(socket_);
  // An idle helper ends at the socket's end; a killed one may still be held
  // where it waits, and is left to the system.
  if (broken_) {
    ::waitpid(helper_, nullptr, WNOHANG);
    return;
  }
  while (::waitpid(helper_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

Status BoundedReader::give_up(Status why) {
  if (broken_) return failure_;
  broken_ = true;
  failure_ = std::move(why);
  ::kill(helper_, SIGKILL);
  ::waitpid(helper_, nullptr, WNOHANG);
  return failure_;
}

Status BoundedReader::receive(void* out, std::size_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms_);
  auto* bytes = static_cast<char*>(out);
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{socket_, POLLIN, 0};
    const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return give_up(Status(Fault::unreadable, {}, 0, no_answer_within(bound_ms_)));
    const ssize_t n = polled < 0 ? -1 : ::read(socket_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return give_up(Status(Fault::unreadable, {}, n < 0 ? errno : EIO));
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Result<int> BoundedReader::read_at(std::int64_t offset, void* buffer, int length) {
  const std::lock_guard<std::mutex> hold(reading_);
  if (broken_) return failure_;
  if (offset < 0 || length < 0) return Status(Fault::unreadable, {}, EINVAL);
  auto* out = static_cast<char*>(buffer);
  int total = 0;
  while (total < length) {
    const ReadRequest request{offset + total, std::min(length - total, PART_BYTES)};
    if (!send_all(socket_, &request, sizeof request))
      return give_up(Status(Fault::unreadable, {}, errno));
    std::int64_t got = 0;
    if (Status answered = receive(&got, sizeof got); !answered) return answered;
    if (got < 0) return Status(Fault::unreadable, {}, static_cast<OsError>(-got));
    if (got > request.length) return give_up(Status(Fault::unreadable, {}, EIO));
    if (Status answered = receive(out + total, static_cast<std::size_t>(got)); !answered)
      return answered;
    total += static_cast<int>(got);
    if (got < request.length) break;
  }
  return total;
}

Result<std::int64_t> BoundedReader::size() {
  if (!regular_) return Status(Fault::not_found);
  return length_;
}

}  // namespace quorbel
