// quorbel-cli when memory runs out: "out of memory" on standard error (and
// the JSON object on standard output when asked for), exit code 3, and the list file as it was. The
// child's address space is limited; under AddressSanitizer, which needs far more address space than
// any limit would leave, the sanitizer's allocator is told to fail large blocks instead.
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

// The smallest limit under which a run on an empty card still ends well,
// found by halving, to the MiB.
std::uint64_t empty_card_budget() {
  CardFolder empty;
  std::uint64_t low = 1 * MiB;
  std::uint64_t high = 1024 * MiB;
  EXPECT_EQ(run_cli(empty.run_arguments(), memory_budget(high)).exit_code, 0);
  while (high - low > MiB) {
    std::uint64_t mid = (low + high) / 2;
    (run_cli(empty.run_arguments(), memory_budget(mid)).exit_code == 0 ? high : low) = mid;
  }
  return high;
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
  EXPECT_EQ(std::filesystem::file_size(card.path("romList.lch")),
            static_cast<std::uintmax_t>(huge));
  std::string start(head.size(), '\0');
  std::ifstream(card.path("romList.lch"), std::ios::binary)
      .read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, head);
  EXPECT_FALSE(std::filesystem::exists(card.path("romList.lch.tmp")));
  EXPECT_FALSE(std::filesystem::exists(card.path("romList.lch.bak")));

  // With --json the one object is there all the same, made before the need.
  result = run_cli(card.run_arguments({"--json"}), memory_budget(512 * MiB));
  expect_out_of_memory(result);
  EXPECT_TRUE(
      result.out.starts_with("{\"exit_code\":3,\"error\":\"out of memory\",\"result\":null,"))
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

  // 40,000 entries take some 15 MiB in the listing alone.
  CliResult result =
      run_cli(card.run_arguments({"--no-signature"}), memory_budget(empty_card_budget() + 4 * MiB));
  expect_out_of_memory(result);
  EXPECT_EQ(card.read("romList.lch"), old);
  EXPECT_FALSE(std::filesystem::exists(card.path("romList.lch.tmp")));
}

// A DAT's memory is bounded by a small multiple of its size: 2.3 MB of one
// game with 4 KiB texts and 100,000 roms is read in ten times its size.
TEST(OutOfMemory, ADatIsReadInTenTimesItsSize) {
  if (under_asan) GTEST_SKIP() << "the address space is AddressSanitizer's";
  CardFolder card;
  const std::string text(4096, 't');
  std::string dat = "game ( name \"" + text + "\" description \"" + text + "\"\n";
  for (int i = 0; i < 100000; ++i) dat += "rom ( size 1 crc " + std::to_string(i) + " )\n";
  dat += ")\n";
  card.write("MANY.DAT", dat);
  ASSERT_GT(dat.size(), 2'300'000u);
  const CliResult result =
      run_cli(card.run_arguments({"--preview", "--dat", card.path("MANY.DAT").string()}),
              memory_budget(empty_card_budget() + 10 * dat.size()));
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("0 named from DAT files."), std::string::npos) << result.out;
}

// Whatever part of the reading runs out of memory, the XML parser's too, the
// run ends with exit code 3; elements nested without end are refused before
// they take it.
TEST(OutOfMemory, ADatThatMemoryCannotHoldEndsWithExitCode3) {
  if (under_asan) GTEST_SKIP() << "the address space is AddressSanitizer's";
  CardFolder card;
  const std::uint64_t budget = empty_card_budget();
  // The parser holds an attribute whole before the reader sees its length.
  const std::string attribute =
      "<datafile><game name=\"" + std::string(64 * MiB, 'n') + "\"/></datafile>";
  card.write("HUGE.XML", attribute);
  CliResult result = run_cli(card.run_arguments({"--dat", card.path("HUGE.XML").string()}),
                             memory_budget(budget + 96 * MiB));
  expect_out_of_memory(result);
  EXPECT_FALSE(std::filesystem::exists(card.path("romList.lch")));

  std::string nested = "<datafile>";
  for (int i = 0; i < 2'000'000; ++i) nested += "<a>";
  card.write("DEEP.XML", nested);
  result = run_cli(card.run_arguments({"--dat", card.path("DEEP.XML").string()}),
                   memory_budget(budget + 3 * nested.size()));
  EXPECT_EQ(result.exit_code, 12) << result.out << result.err;
  EXPECT_NE(result.err.find("elements nested deeper than 8 levels"), std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace quorbel::testing
