// quorbel-cli when memory runs out: "out of memory" on standard error (and
// the JSON object on standard output when asked for), exit code 3, and the list file as it was. The child's address space is limited;
// under AddressSanitizer, which needs far more address space than any limit
// would leave, the sanitizer's allocator is told to fail large blocks instead.
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "card_folder.h"
#include "cli_process.h"
#include "launcher_files.h"

namespace quorbel::testing {
namespace {

constexpr std::uint64_t MiB = 1ull << 20;

// Set by the build when the sanitizer flags are on.
#ifdef QUORBEL_ADDRESS_SANITIZER
constexpr bool under_asan = true;
#else
constexpr bool under_asan = false;
#endif

// Limits under which an allocation of more than `budget` fails.
CliLimits memory_budget(std::uint64_t budget) {
  CliLimits limits;
  if (under_asan)
    limits.environment = {"ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=" +
                          std::to_string(budget / MiB) + ":detect_leaks=0"};
  else
    limits.address_space = budget;
  return limits;
}

void expect_out_of_memory(const CliResult& result) {
  EXPECT_EQ(result.exit_code, 3) << "signal " << result.signal << "\n" << result.out << result.err;
  EXPECT_NE(result.err.find("out of memory\n"), std::string::npos) << result.err;
}

// An old list of 1.5 GiB (a damaged card can report any size): reading it
// whole asks for more memory than the process may have.
TEST(OutOfMemory, HugeOldListEndsWithExitCode3AndStaysUntouched) {
  CardFolder card;
  card.add_roms("R", 3);
  const std::string head = as_text(fuzz::encode_list(RomTable{}, 0));
  card.write("romList.lch", head);
  constexpr off_t huge = 3 * 512 * static_cast<off_t>(MiB);
  ASSERT_EQ(::truncate(card.path("romList.lch").c_str(), huge), 0);

  CliResult result = run_cli(card.run_arguments(), memory_budget(512 * MiB));
  expect_out_of_memory(result);
  EXPECT_EQ(std::filesystem::file_size(card.path("romList.lch")), static_cast<std::uintmax_t>(huge));
  std::string start(head.size(), '\0');
  std::ifstream(card.path("romList.lch"), std::ios::binary).read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, head);
  EXPECT_FALSE(std::filesystem::exists(card.path("romList.lch.tmp")));
  EXPECT_FALSE(std::filesystem::exists(card.path("romList.lch.bak")));

  // With --json the one object is there all the same, made before the need.
  result = run_cli(card.run_arguments({"--json"}), memory_budget(512 * MiB));
  expect_out_of_memory(result);
  EXPECT_TRUE(result.out.starts_with("{\"exit_code\":3,\"error\":\"out of memory\",\"result\":null,"))
      << result.out;
  EXPECT_TRUE(result.out.ends_with("\"log\":[]}\n")) << result.out;
}

// A tree whose listing alone needs more than the limit leaves: the failing
// allocation is a container's, through the same ending.
TEST(OutOfMemory, LargeTreeUnderALowLimitEndsWithExitCode3) {
  if (under_asan) GTEST_SKIP() << "AddressSanitizer's operator new reports instead of failing";
  CardFolder card;
  card.add_roms("R", 40000);
  const std::string old = as_text(fuzz::encode_list(RomTable{}, 0));
  card.write("romList.lch", old);

  // The smallest limit under which an empty card still runs, found by halving.
  CardFolder empty;
  std::uint64_t low = 1 * MiB;
  std::uint64_t high = 1024 * MiB;
  ASSERT_EQ(run_cli(empty.run_arguments(), memory_budget(high)).exit_code, 0);
  while (high - low > MiB) {
    std::uint64_t mid = (low + high) / 2;
    (run_cli(empty.run_arguments(), memory_budget(mid)).exit_code == 0 ? high : low) = mid;
  }
  // 40,000 entries take some 15 MiB in the listing alone.
  CliResult result = run_cli(card.run_arguments({"--no-signature"}), memory_budget(high + 4 * MiB));
  expect_out_of_memory(result);
  EXPECT_EQ(card.read("romList.lch"), old);
  EXPECT_FALSE(std::filesystem::exists(card.path("romList.lch.tmp")));
}

}  // namespace
}  // namespace quorbel::testing
