// quorbel-cli replacing the card's files while things go wrong around it:
// links planted at the temporary names, a list only its owner may read, no
// room for the backup, Ctrl-C while it writes, and a second run on the same
// card at the same time (with fsync slowed down as on a slow card, so that
// the runs overlap for certain).
//
// QUORBEL_LOCK_PAIRS sets the number of pairs of runs started together
// (default 10).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "card_folder.h"
#include "cli_process.h"
#include "formats/romlist_format.h"
#include "launcher_files.h"
#include "support/temp_folder.h"

namespace quorbel::testing {
namespace {

using Clock = std::chrono::steady_clock;

const std::vector<Rom> OLD_ENTRIES = {
    {"ROMS\\R00001.ROM", "Custom One", 1},
    {"ROMS\\R00002.ROM", "Custom Two", 1},
    {"ROMS\\R00003.ROM", "Custom Three", 1},
};

std::string old_list() { return as_text(fuzz::encode_list(testing::table_of(OLD_ENTRIES), 0)); }

std::string old_favourites() {
  const fuzz::OldFavourite entries[] = {{"ROMS\\R00001.ROM", 3}, {"ROMS\\R00002.ROM", 3}};
  return as_text(fuzz::old_favourites(0xFF, "", entries));
}

bool is_list(const std::optional<std::string>& bytes) {
  RomTable table;
  return bytes &&
         read_rom_list(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), table)
             .ok();
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

int env_int(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The slow card: every fsync and syncfs of the run waits first.
CliLimits slow_card(int milliseconds) {
  CliLimits limits;
  limits.environment = {"LD_PRELOAD=" SLOW_FSYNC_LIBRARY,
                        "QUORBEL_SLOW_FSYNC_MS=" + std::to_string(milliseconds),
                        // A sanitized build accepts a preloaded library before its runtime.
                        "ASAN_OPTIONS=verify_asan_link_order=0"};
  return limits;
}

class CardWrites : public ::testing::Test {
 protected:
  CardWrites() {
    card.add_roms("R", 3);
    card.write("romList.lch", old_list());
    card.write("VRAX.FAV", old_favourites());
  }

  CliResult run(std::vector<std::string> options = {}, CliLimits limits = {}) {
    limits.timeout_seconds = 30;
    CliResult result = run_cli(card.run_arguments(std::move(options)), limits);
    EXPECT_FALSE(result.timed_out) << "the run hung";
    return result;
  }

  bool left_behind(std::string_view suffix) const {
    for (const auto& entry : std::filesystem::directory_iterator(card.program_dir()))
      if (entry.path().filename().string().ends_with(suffix)) return true;
    return false;
  }

  // Some runs are made as "nobody".
  CardFolder card{Reach::everyone};
};

TEST_F(CardWrites, LinksAtTheTemporaryNamesAreReplacedNeverFollowed) {
  TempFolder outside;
  outside.write("precious.txt", "not the card's");
  std::filesystem::create_symlink(outside.path() / "precious.txt", card.path("romList.lch.tmp"));
  std::filesystem::create_symlink(outside.path() / "made-by-the-run", card.path("VRAX.FAV.tmp"));
  const CliResult result = run();
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(read_all(outside.path() / "precious.txt"), "not the card's");
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "made-by-the-run"));
  EXPECT_TRUE(S_ISREG(mode_of(card.path("romList.lch"))));
  EXPECT_TRUE(S_ISREG(mode_of(card.path("VRAX.FAV"))));
  EXPECT_TRUE(is_list(card.read("romList.lch")));
  EXPECT_EQ(card.read("romList.lch.bak"), old_list());
  EXPECT_FALSE(left_behind(".tmp"));
}

TEST_F(CardWrites, TheBackupAndTheNewListKeepThePermissionsOfTheListTheyReplace) {
  TempFolder outside;
  outside.write("private.lch", old_list());
  ::chmod((outside.path() / "private.lch").c_str(), 0600);
  std::filesystem::remove(card.path("romList.lch"));
  std::filesystem::create_symlink(outside.path() / "private.lch", card.path("romList.lch"));
  const CliResult result = run();
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(card.read("romList.lch.bak"), old_list());
  EXPECT_EQ(mode_of(card.path("romList.lch.bak")) & 07777, 0600u);
  EXPECT_EQ(mode_of(card.path("romList.lch")) & 07777, 0600u);
}

// No room for the backup (a file size limit stands in for a full card): the
// list is not replaced, since the lines it would lose would exist nowhere.
TEST_F(CardWrites, NoRoomForTheBackupLeavesTheListAsItWas) {
  CliLimits limits;
  limits.file_size = old_list().size() / 2;
  const CliResult result = run({}, limits);
  EXPECT_EQ(result.exit_code, 5) << result.out << result.err;
  EXPECT_EQ(result.err, "quorbel-cli: cannot write " + card.path("romList.lch.bak").string() +
                            ", so " + card.path("romList.lch").string() +
                            " was not replaced: " + std::strerror(EFBIG) + "\n");
  EXPECT_EQ(card.read("romList.lch"), old_list());
  EXPECT_EQ(card.read("VRAX.FAV"), old_favourites());
  EXPECT_FALSE(card.read("romList.lch.bak"));
  EXPECT_FALSE(left_behind(".tmp"));
}

// A list that the user running the program may not read (root reads
// anything, so the run is made as "nobody" then).
TEST_F(CardWrites, AListThatMayNotBeReadIsNotReplacedNorLost) {
  const bool root = ::geteuid() == 0;
  if (root) {
    for (const char* name : {"", "ROMS", "VRAX.FAV"})
      ASSERT_EQ(::chown(card.path(name).c_str(), 65534, 65534), 0);
  }
  ::chmod(card.path("romList.lch").c_str(), 0);
  CliLimits limits;
  limits.as_nobody = root;
  const std::string list = card.path("romList.lch").string();
  const CliResult refused = run({"--json"}, limits);
  EXPECT_EQ(refused.exit_code, 6) << refused.out << refused.err;
  const std::string why = std::strerror(EACCES);
  const std::string message = "nothing written: the names in this file cannot be read (" + why +
                              "): " + list + "; --force writes anyway";
  EXPECT_EQ(refused.err, "quorbel-cli: " + message + "\n");
  EXPECT_NE(refused.out.find("\"error\":\"" + message + "\""), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("{\"kind\":\"nothing_written\",\"path\":\"" + list +
                             "\",\"reason\":\"" + why + "\""),
            std::string::npos)
      << refused.out;
  // Forced, it still cannot be backed up, so it is still not replaced.
  const CliResult forced = run({"--force"}, limits);
  EXPECT_EQ(forced.exit_code, 5) << forced.out << forced.err;
  EXPECT_NE(forced.err.find("romList.lch.bak, so " + list + " was not replaced: " + why),
            std::string::npos)
      << forced.err;
  ::chmod(card.path("romList.lch").c_str(), 0644);
  EXPECT_EQ(card.read("romList.lch"), old_list());
  EXPECT_FALSE(card.read("romList.lch.bak"));
  EXPECT_FALSE(left_behind(".tmp"));
}

// Ctrl-C while the list is replaced: the replacement under way is finished,
// the favourites are left as they were, and the run says so and ends with 130.
TEST_F(CardWrites, CtrlCWhileTheListIsReplacedFinishesItAndLeavesTheFavourites) {
  CliLimits limits = slow_card(300);
  limits.output_file = (card.program_dir().parent_path() / "run.out").string();
  CliProcess process(card.run_arguments(), limits);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (!card.read("romList.lch.bak.tmp") && !card.read("romList.lch.bak") &&
         Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  process.interrupt();
  EXPECT_EQ(process.wait(), 130);
  EXPECT_NE(
      read_all(limits.output_file).find("cancelled: romList.lch written, VRAX.FAV left as it was"),
      std::string::npos)
      << read_all(limits.output_file);
  EXPECT_TRUE(is_list(card.read("romList.lch")));
  EXPECT_NE(card.read("romList.lch"), old_list());
  EXPECT_EQ(card.read("romList.lch.bak"), old_list());
  EXPECT_EQ(card.read("VRAX.FAV"), old_favourites());
  EXPECT_FALSE(left_behind(".tmp"));
}

// Whether some process holds the card's lock now.
bool card_is_locked(const std::filesystem::path& program_dir) {
  const int fd = ::open(program_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// The forced overlap: the first run holds the card for seconds; the second
// waits a little, then writes nothing and says why.
TEST_F(CardWrites, ASecondRunOnTheSameCardWaitsThenSaysSoAndWritesNothing) {
  card.add_roms("R", 200);
  CliProcess first(card.run_arguments(), slow_card(400));
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (!card_is_locked(card.program_dir()) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(card_is_locked(card.program_dir())) << "the first run never took the card's lock";
  const Clock::time_point begin = Clock::now();
  const CliResult second = run({"--no-short-initial", "--json"});
  EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(2900));
  EXPECT_EQ(second.exit_code, 9) << second.out << second.err;
  EXPECT_EQ(second.err,
            "quorbel-cli: another run is writing this card: " + card.program_dir().string() + "\n");
  EXPECT_NE(second.out.find("\"kind\":\"card_busy\""), std::string::npos) << second.out;
  EXPECT_EQ(first.wait(), 0);
  // The first run's list, whole, with the list it replaced as ".bak".
  EXPECT_TRUE(is_list(card.read("romList.lch")));
  EXPECT_GT(card.read("romList.lch").value_or("").size(), 228u + 34u * 200u);
  EXPECT_EQ(card.read("romList.lch.bak"), old_list());
  EXPECT_FALSE(left_behind(".tmp"));
}

// Pairs of runs started together, each writing a list of its own (with and
// without the 8.3 initial lines): whichever way they meet, the card ends
// with one of the two lists whole and a complete ".bak", and no run fails.
TEST_F(CardWrites, PairsOfRunsStartedTogetherNeverMixOrLoseTheList) {
  const int pairs = std::max(env_int("QUORBEL_LOCK_PAIRS", 10), 1);
  card.add_roms("G", 2000);
  const std::vector<std::string> options[2] = {{"--no-short-initial", "--quiet"}, {"--quiet"}};
  auto reset = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(card.program_dir()))
      if (entry.path().filename() != "ROMS") std::filesystem::remove(entry.path());
    card.write("romList.lch", old_list());
    card.write("VRAX.FAV", old_favourites());
  };
  std::string alone[2];
  for (int r = 0; r < 2; ++r) {
    reset();
    ASSERT_EQ(run(options[r]).exit_code, 0);
    alone[r] = card.read("romList.lch").value_or("");
  }
  ASSERT_NE(alone[0], alone[1]);
  int waited = 0;
  int busy = 0;
  for (int p = 0; p < pairs; ++p) {
    reset();
    CliProcess a(card.run_arguments(options[0]));
    CliProcess b(card.run_arguments(options[1]));
    const int codes[2] = {a.wait(), b.wait()};
    const std::string trial = "pair " + std::to_string(p) + ": ";
    for (int code : codes) EXPECT_TRUE(code == 0 || code == 9) << trial << "exit code " << code;
    busy += (codes[0] == 9) + (codes[1] == 9);
    waited += codes[0] == 0 && codes[1] == 0;
    const std::string list = card.read("romList.lch").value_or("(none)");
    EXPECT_TRUE(list == alone[0] || list == alone[1])
        << trial << "romList.lch is neither run's list";
    const std::string backup = card.read("romList.lch.bak").value_or("(none)");
    EXPECT_TRUE(backup == old_list() || backup == alone[0] || backup == alone[1])
        << trial << "romList.lch.bak is no complete list";
    EXPECT_FALSE(left_behind(".tmp")) << trial;
  }
  std::printf(
      "%d pairs of runs: %d times both ran one after the other, %d times one was turned away\n",
      pairs, waited, busy);
}

}  // namespace
}  // namespace quorbel::testing
