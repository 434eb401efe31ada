// Failures of the safe replacement and of allocation that only a real POSIX
// system can produce on demand: a folder in the way, a file size limit, an
// address space limit. Each limit is set in a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/text_encoding.h"
#include "platform/whole_file.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

class PosixSafeWrite : public ::testing::Test {
 protected:
  std::string path(std::string_view name) const {
    return (dir_.path() / std::string(name)).string();
  }
  std::optional<std::string> file(std::string_view name) const {
    if (!fs::is_regular_file(dir_.path() / std::string(name))) return std::nullopt;
    return testing::read_file(dir_.path() / std::string(name));
  }
  bool write(std::string_view bytes) {
    return write_file_safely(path("romList.lch").c_str(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                             os_file_system())
        .ok();
  }

  testing::TempFolder dir_;
};

TEST_F(PosixSafeWrite, FolderAtTheTemporaryNameMakesTheOpenFail) {
  // A folder stops even root, which permission bits would not.
  dir_.write("romList.lch", "old list");
  dir_.make_folder("romList.lch.tmp");
  EXPECT_FALSE(write("new list"));
  EXPECT_EQ(file("romList.lch"), "old list");
  EXPECT_EQ(file("romList.lch.bak"), "old list");
  EXPECT_TRUE(fs::is_directory(dir_.path() / "romList.lch.tmp"));
}

TEST_F(PosixSafeWrite, FileSizeLimitGivesAShortWrite) {
  dir_.write("romList.lch", "old list");
  const std::string bytes(64 * 1024, 'n');
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Past the limit a write fails with EFBIG instead of killing the process.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    _exit(write(bytes) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(file("romList.lch"), "old list");
  EXPECT_EQ(file("romList.lch.bak"), "old list");
  // The cut ".tmp" goes with its failure.
  EXPECT_EQ(file("romList.lch.tmp"), std::nullopt);
}

TEST_F(PosixSafeWrite, NonEmptyFolderAtTheTargetMakesTheRenameFail) {
  dir_.write("romList.lch/inside.rom", "rom");
  dir_.write("romList.lch.bak", "older backup");
  EXPECT_FALSE(write("new list"));
  EXPECT_EQ(file("romList.lch/inside.rom"), "rom");
  // A folder cannot be backed up; the older backup stays.
  EXPECT_EQ(file("romList.lch.bak"), "older backup");
  EXPECT_EQ(file("romList.lch.tmp"), std::nullopt);
}

TEST_F(PosixSafeWrite, BytesThatAreNotUtf8NameTheSameFile) {
  // A path from the command line may hold any bytes; they reach the disk unchanged.
  const std::string name = "list\xE9\xFF.lch";
  ASSERT_TRUE(write_file_safely(path(name).c_str(), reinterpret_cast<const std::uint8_t*>("x"), 1,
                                os_file_system()));
  EXPECT_EQ(file(name), "x");
  EXPECT_EQ(read_whole_file(std::string(path(name)), os_file_system())->size(), 1u);
}

// ---- Exhausted memory ends the process with code 3 and its message.

struct ChildEnd {
  int exit_code = -1;
  std::string standard_error;
};

// Runs body in a child whose address space is capped, capturing its stderr.
template <typename Body>
ChildEnd run_with_little_memory(Body body) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(pipe_ends[1], STDERR_FILENO);
    const rlimit limit{256u << 20, 256u << 20};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    body();
    _exit(0);
  }
  close(pipe_ends[1]);
  ChildEnd end;
  char chunk[256];
  ssize_t got;
  while ((got = read(pipe_ends[0], chunk, sizeof chunk)) > 0) end.standard_error.append(chunk, got);
  close(pipe_ends[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  return end;
}

TEST(OutOfMemory, EndsTheProcessWithCode3) {
#ifdef QUORBEL_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's allocator reports failed allocations itself";
#else
  struct Case {
    const char* what;
    void (*body)();
  };
  const std::vector<Case> cases = {
      {"checked_realloc",
       [] {
         void* block = checked_realloc(nullptr, std::size_t{1} << 30);
         std::printf("%p", block);
       }},
      {"a container, through the new-handler",
       [] {
         std::vector<char> big(std::size_t{1} << 30);
         std::printf("%p", static_cast<void*>(big.data()));
       }},
      {"a byte buffer",
       [] {
         ByteBuffer buffer(std::size_t{1} << 30);
         std::printf("%p", static_cast<void*>(buffer.data()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildEnd end = run_with_little_memory(c.body);
    EXPECT_EQ(end.exit_code, OUT_OF_MEMORY_EXIT);
    EXPECT_EQ(end.standard_error, "out of memory\n");
  }
#endif
}

}  // namespace
}  // namespace quorbel
