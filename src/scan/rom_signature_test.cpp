// What the signature test asks of the file: the answer itself is checked on
// real files in rom_scan_test.cpp; here, the reads that a cold card pays for.
#include "scan/rom_signature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace quorbel {
namespace {

using testing::MemoryFileSystem;
constexpr std::uint64_t MIB = 1 << 20;

TEST(SignatureReads, LaterPlacesInTheOrderOfTheTest) {
  EXPECT_EQ(later_signature_places(16385), std::vector<std::int64_t>{});
  EXPECT_EQ(later_signature_places(16386), std::vector<std::int64_t>{16384});
  EXPECT_EQ(later_signature_places(32768), std::vector<std::int64_t>{16384});
  EXPECT_EQ(later_signature_places(40962),
            (std::vector<std::int64_t>{16384, 32768, 8192, 16384, 24576, 32768, 40960}));
  const auto large = later_signature_places(2 * MIB);
  ASSERT_EQ(large.size(), 2u + 127u);
  EXPECT_EQ(large.back(), 1040384);
}

TEST(SignatureReads, PagesJoinedWhereAGapCostsLessThanARequest) {
  const struct {
    std::uint64_t size;
    std::vector<ByteRange> ranges;
  } cases[] = {
      {16385, {}},
      {32768, {{16384, 4096}}},
      // Every other page from 8 KiB on: one range, gaps and all.
      {40962, {{8192, 36864}}},
      {2 * MIB, {{8192, 1040384 + 4096 - 8192}}},
  };
  for (const auto& c : cases) EXPECT_EQ(signature_read_ranges(c.size), c.ranges) << c.size;
}

// failed_reads: how many of the first reads fail.
std::vector<std::string> calls_for(const std::string& bytes, std::uint64_t size, Signature expected,
                                   int failed_reads = 0) {
  MemoryFileSystem fs;
  fs.add_sized_file("/card/X.ROM", size, bytes);
  if (failed_reads > 0) fs.fail(MemoryFileSystem::Op::read, "/card/X.ROM", failed_reads);
  auto folder = fs.open_folder("/card");
  const SignatureCheck check = check_signature(**folder, "X.ROM", size);
  EXPECT_TRUE(check && *check == expected) << check.status().os_error();
  return fs.handle_calls();
}

TEST(SignatureReads, AnImageThatPassesAtZeroIsOneSmallRead) {
  EXPECT_EQ(calls_for("AB", 64 * 1024, Signature::found),
            (std::vector<std::string>{"no read-ahead", "read 0 2"}));
}

// A single page is not asked for apart: its read is one request anyway. The
// boundary search passes over the fixed places read already.
TEST(SignatureReads, TheLaterPagesAreAskedForBeforeTheirReads) {
  std::string image(40962, '\0');
  image.replace(40960, 2, "AB");
  EXPECT_EQ(
      calls_for(image, image.size(), Signature::found),
      (std::vector<std::string>{"no read-ahead", "read 0 2", "will read 8192 36864", "read 16384 2",
                                "read 32768 2", "read 8192 2", "read 24576 2", "read 40960 2"}));
  EXPECT_EQ(calls_for("", 20000, Signature::none),
            (std::vector<std::string>{"no read-ahead", "read 0 2", "read 16384 2"}));
}

// A read that failed tells nothing of its place: the search reads it again.
TEST(SignatureReads, AFixedPlaceThatCouldNotBeReadIsReadAgainInTheSearch) {
  std::string image(40962, '\0');
  image.replace(16384, 2, "AB");
  EXPECT_EQ(
      calls_for(image, image.size(), Signature::found, 2),
      (std::vector<std::string>{"no read-ahead", "read 0 2", "will read 8192 36864", "read 16384 2",
                                "read 32768 2", "read 8192 2", "read 16384 2"}));
}

}  // namespace
}  // namespace quorbel
