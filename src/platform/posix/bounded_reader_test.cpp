// The reader whose every wait is bounded, on real files of this machine. A
// mount whose server stops answering is in tests/cli/fusefat_end_to_end.py.
#include "platform/posix/bounded_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::TempFolder;

constexpr int BOUND_MS = 5000;

TEST(BoundedReader, ReadsAFileAsItIs) {
  TempFolder folder;
  std::string bytes(600 * 1024 + 77, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  const std::string path = folder.write("card.img", bytes).string();

  auto reader = BoundedReader::open(path, BOUND_MS);
  ASSERT_TRUE(reader) << reader.status().detail();
  EXPECT_EQ((*reader)->length(), static_cast<std::int64_t>(bytes.size()));
  ASSERT_TRUE((*reader)->size());
  EXPECT_EQ(*(*reader)->size(), static_cast<std::int64_t>(bytes.size()));
  const struct {
    std::int64_t offset;
    int length;
    int got;  // fewer at the end
  } cases[] = {{0, 512, 512},
               {1000, 300 * 1024, 300 * 1024},
               {5, static_cast<int>(bytes.size()), static_cast<int>(bytes.size()) - 5},
               {static_cast<std::int64_t>(bytes.size()), 10, 0}};
  for (const auto& c : cases) {
    std::vector<char> out(static_cast<std::size_t>(c.length));
    const Result<int> got = (*reader)->read_at(c.offset, out.data(), c.length);
    ASSERT_TRUE(got) << c.offset;
    ASSERT_EQ(*got, c.got) << c.offset;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.got, bytes.begin() + c.offset)) << c.offset;
  }
}

// Nothing but a regular file or a disk's device is opened: a pipe's open
// would wait for a writer, a device's may act.
TEST(BoundedReader, RefusesWhatIsNoFileOrDisk) {
  TempFolder folder;
  const std::string pipe = (folder.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    OsError error;
  } cases[] = {{pipe, 0},
               {"/dev/null", 0},
               {folder.path().string(), 0},
               {(folder.path() / "missing").string(), ENOENT}};
  for (const auto& c : cases) {
    const auto reader = BoundedReader::open(c.path, BOUND_MS);
    ASSERT_FALSE(reader) << c.path;
    EXPECT_EQ(reader.status().os_error(), c.error) << c.path;
    EXPECT_EQ(reader.status().detail(),
              c.error == 0 ? "neither a regular file nor a block device" : "")
        << c.path;
  }
}

// A helper left waiting on a hung mount must not keep this program's
// descriptors: a caller reading our output to its end would wait with it.
TEST(BoundedReader, TheHelperHoldsNoneOfOurDescriptors) {
  TempFolder folder;
  const std::string path = folder.write("card.img", std::string(1024, 'x')).string();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  auto reader = BoundedReader::open(path, BOUND_MS);
  ASSERT_TRUE(reader);
  ::close(ends[1]);
  char byte;
  EXPECT_EQ(::read(ends[0], &byte, 1), 0);  // the end: no one else holds the writing side
  ::close(ends[0]);
}

TEST(BoundedReader, SaysHowLongItWaited) {
  EXPECT_EQ(no_answer_within(5000), "no answer within 5 seconds");
  EXPECT_EQ(no_answer_within(1000), "no answer within 1 second");
}

}  // namespace
}  // namespace quorbel
