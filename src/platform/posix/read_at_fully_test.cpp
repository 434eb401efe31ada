/*
 * Checks the reader against a ten-byte file and against descriptors that pread refuses.
 */
#include "platform/posix/read_at_fully.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quorbel {
namespace {

TEST(ReadAtFully, TheBytesAtAnOffsetFewerAtTheEnd) {
  testing::TempFolder dir;
  const std::string path = dir.write("f", "0123456789").string();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // At 8, a request for 4 gets 2 bytes and the next pread gives 0, which ends the loop; a length
  // of 0 makes no call at all.
  const struct {
    std::int64_t offset, length;
    std::string bytes;
  } cases[] = {
      {0, 4, "0123"}, {6, 4, "6789"}, {8, 4, "89"}, {10, 4, ""}, {3, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << "+" << c.length);
    char buffer[16] = {};
    const std::int64_t got = read_at_fully(fd, buffer, c.length, c.offset);
    // Stops here on an error, since a negative got would become a huge size below.
    ASSERT_EQ(got, static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), c.bytes);
  }
  ::close(fd);
}

TEST(ReadAtFully, AFailureIsTheSystemsReason) {
  char buffer[4];
  EXPECT_EQ(read_at_fully(-1, buffer, 4, 0), -EBADF);
  // A pipe is open but has no offsets, so pread fails at once instead of waiting for data.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  EXPECT_EQ(read_at_fully(pipe_fds[0], buffer, 4, 0), -ESPIPE);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace quorbel
