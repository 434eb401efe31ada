/*
 * Repeats pread until length bytes are in out, the file ends or a call fails; the descriptor's own
 * position is neither used nor moved.
 */
#include "platform/posix/read_at_fully.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace quorbel {

std::int64_t read_at_fully(int fd, void* out, std::int64_t length, std::int64_t offset) {
  auto* bytes = static_cast<char*>(out);
  std::int64_t total = 0;
  while (total < length) {
    const ssize_t n = ::pread(fd, bytes + total, static_cast<std::size_t>(length - total),
                              static_cast<off_t>(offset + total));
    if (n < 0 && errno == EINTR) continue;
    // The error replaces the count even when earlier rounds read some bytes.
    if (n < 0) return -errno;
    if (n == 0) break;
    total += n;
  }
  return total;
}

}  // namespace quorbel
