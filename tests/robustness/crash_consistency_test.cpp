// quorbel-cli killed with SIGKILL at random moments while it replaces a list
// of 65,534 lines: the user's list and favourites are at every moment either
// the old or the new version, each backup a complete earlier version, and the
// next run finishes the job.
//
// QUORBEL_CRASH_KILLS sets the number of kills (default 100); QUORBEL_CRASH_SEED
// replays the moments of an earlier run.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "card_folder.h"
#include "cli_process.h"
#include "launcher_files.h"

namespace quorbel::testing {
namespace {

using Clock = std::chrono::steady_clock;
using fuzz::ListEntry;

// 32,767 images that each get a second line under the initial of their 8.3
// name ("G"), as the old list names them all "Zeta ...": 65,534 lines, one
// below the most a list can hold.
constexpr int ROM_COUNT = 32767;

int env_int(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

std::string rom_path(int i) {
  char path[32];
  std::snprintf(path, sizeof path, "ROMS\\G%05d.ROM", i);
  return path;
}

// The files a trial starts from: the current list and favourites, and the
// backups that an earlier run left.
struct StartState {
  std::string list;
  std::string list_backup;
  std::string favourites;
  std::string favourites_backup;
};

StartState make_start_state() {
  std::vector<ListEntry> current;
  std::vector<ListEntry> older;
  for (int i = 1; i <= ROM_COUNT; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Zeta %05d", i);
    current.push_back({rom_path(i), name, 1});
    if (i <= 100) older.push_back({rom_path(i), std::string("Older ") + name, 1});
  }
  current.push_back({"ROMS\\GONE.ROM", "Gone", 9});
  const std::string p1 = rom_path(1);
  const std::string p2 = rom_path(16000);
  const std::string p3 = rom_path(ROM_COUNT);
  const fuzz::OldFavourite favourites[] = {{p1, 26}, {"ROMS\\GONE.ROM", 7}, {p2, 7}, {p3, 0}};
  const fuzz::OldFavourite older_favourites[] = {{p1, 3}};
  return {as_text(fuzz::encode_list(fuzz::table_of(current), 0)),
          as_text(fuzz::encode_list(fuzz::table_of(older), 0)),
          as_text(fuzz::old_favourites(26, p3, favourites)),
          as_text(fuzz::old_favourites(0xFF, "", older_favourites))};
}

// What one file looked like, to see the moment a run starts to rewrite it.
struct FileStamp {
  ino_t inode = 0;
  off_t size = -1;
  long long mtime_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp stamp(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {};
  return {info.st_ino, info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

class Trials {
 public:
  Trials(const StartState& start, unsigned seed) : start_(start), random_(seed) {
    card_.add_roms("G", ROM_COUNT);
  }

  // One run without a kill: the new files, and how long the whole run and its
  // writing phase (from the list's backup being refreshed) take.
  void calibrate() {
    reset();
    const FileStamp backup_before = stamp(card_.path("romList.lch.bak"));
    Clock::time_point begin = Clock::now();
    CliProcess run(arguments());
    Clock::time_point writing = watch_for_change(backup_before, begin + std::chrono::seconds(60));
    ASSERT_EQ(run.wait(), 0) << "an uninterrupted run failed";
    Clock::time_point end = Clock::now();
    whole_run_ = end - begin;
    writing_ = end - writing;
    new_list_ = card_.read("romList.lch").value_or("");
    new_favourites_ = card_.read("VRAX.FAV").value_or("");
    ASSERT_NE(new_list_, start_.list);
    ASSERT_NE(new_favourites_, start_.favourites);
  }

  // Kills one run, checks what it left, then checks that a run after it ends
  // with the files of an uninterrupted run. Failures go to `failures`.
  void kill_once(bool in_writing_phase, std::vector<std::string>& failures) {
    reset();
    const FileStamp backup_before = stamp(card_.path("romList.lch.bak"));
    Clock::time_point begin = Clock::now();
    Clock::duration delay;
    {
      CliProcess run(arguments());
      if (in_writing_phase) {
        Clock::time_point writing = watch_for_change(backup_before, begin + whole_run_ * 4);
        delay = pick(writing_);
        std::this_thread::sleep_until(writing + delay);
        delay += writing - begin;
      } else {
        delay = pick(whole_run_ + whole_run_ / 10);
        std::this_thread::sleep_until(begin + delay);
      }
      run.kill();
      run.wait();
    }
    const std::string moment = "killed " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) + " us after the start: ";
    const std::string list = card_.read("romList.lch").value_or("(none)");
    const std::string favourites = card_.read("VRAX.FAV").value_or("(none)");
    const bool list_is_new = list == new_list_;
    if (!list_is_new && list != start_.list) failures.push_back(moment + "romList.lch is neither the old nor the new list");
    if (favourites != new_favourites_ && favourites != start_.favourites)
      failures.push_back(moment + "VRAX.FAV is neither the old nor the new file");
    if (!list_is_new && favourites == new_favourites_)
      failures.push_back(moment + "VRAX.FAV was replaced before romList.lch");
    expect_backup("romList.lch.bak", {start_.list_backup, start_.list}, moment, failures);
    expect_backup("VRAX.FAV.bak", {start_.favourites_backup, start_.favourites}, moment, failures);
    (list_is_new ? new_list_seen_ : old_list_seen_)++;

    CliResult next = run_cli(arguments());
    if (next.exit_code != 0) failures.push_back(moment + "the next run failed: " + next.out + next.err);
    if (card_.read("romList.lch") != new_list_) failures.push_back(moment + "the next run did not write the new list");
    if (card_.read("VRAX.FAV") != new_favourites_)
      failures.push_back(moment + "the next run did not write the new favourites");
    expect_backup("romList.lch.bak", {start_.list, new_list_}, moment + "after the next run, ", failures);
    expect_backup("VRAX.FAV.bak", {start_.favourites, new_favourites_}, moment + "after the next run, ", failures);
    for (const char* name : {"romList.lch.tmp", "VRAX.FAV.tmp"})
      if (std::filesystem::exists(card_.path(name)))
        failures.push_back(moment + "the next run left " + name + " behind");
  }

  Clock::duration whole_run() const { return whole_run_; }
  Clock::duration writing() const { return writing_; }
  int old_list_seen() const { return old_list_seen_; }
  int new_list_seen() const { return new_list_seen_; }

 private:
  std::vector<std::string> arguments() const { return card_.run_arguments({"--no-signature", "--quiet"}); }

  void reset() {
    card_.write("romList.lch", start_.list);
    card_.write("romList.lch.bak", start_.list_backup);
    card_.write("VRAX.FAV", start_.favourites);
    card_.write("VRAX.FAV.bak", start_.favourites_backup);
    std::error_code ec;
    for (const char* name : {"romList.lch.tmp", "VRAX.FAV.tmp"}) std::filesystem::remove(card_.path(name), ec);
  }

  // The moment the list's backup starts to change, or the deadline.
  Clock::time_point watch_for_change(const FileStamp& before, Clock::time_point deadline) {
    while (Clock::now() < deadline && stamp(card_.path("romList.lch.bak")) == before)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    return Clock::now();
  }

  Clock::duration pick(Clock::duration range) {
    std::uniform_int_distribution<Clock::rep> d(0, std::max<Clock::rep>(range.count(), 1));
    return Clock::duration(d(random_));
  }

  void expect_backup(const char* name, std::vector<std::string> complete, const std::string& moment,
                     std::vector<std::string>& failures) {
    std::optional<std::string> backup = card_.read(name);
    if (backup && std::find(complete.begin(), complete.end(), *backup) == complete.end())
      failures.push_back(moment + name + " is no complete earlier version (" + std::to_string(backup->size()) + " bytes)");
  }

  const StartState& start_;
  std::mt19937 random_;
  CardFolder card_;
  Clock::duration whole_run_{};
  Clock::duration writing_{};
  std::string new_list_;
  std::string new_favourites_;
  int old_list_seen_ = 0;
  int new_list_seen_ = 0;
};

TEST(CrashConsistency, KilledRunLeavesOldOrNewFilesAndTheNextRunFinishes) {
  const int kills = std::max(env_int("QUORBEL_CRASH_KILLS", 100), 1);
  const unsigned seed = static_cast<unsigned>(env_int("QUORBEL_CRASH_SEED", static_cast<int>(std::random_device{}())));
  const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
  std::printf("%d kills on %d cards, QUORBEL_CRASH_SEED=%u\n", kills, workers, seed);
  const StartState start = make_start_state();

  std::vector<std::unique_ptr<Trials>> trials;
  for (int w = 0; w < workers; ++w) {
    trials.push_back(std::make_unique<Trials>(start, seed + static_cast<unsigned>(w)));
    trials.back()->calibrate();
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::printf("a run takes %lld ms, its writing %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(trials[0]->whole_run()).count()),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(trials[0]->writing()).count()));

  std::vector<std::vector<std::string>> failures(workers);
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      // Three kills in four fall in the writing phase, the rest anywhere.
      for (int k; (k = next++) < kills;) trials[w]->kill_once(k % 4 != 0, failures[w]);
    });
  }
  for (std::thread& t : threads) t.join();

  int old_seen = 0;
  int new_seen = 0;
  for (int w = 0; w < workers; ++w) {
    old_seen += trials[w]->old_list_seen();
    new_seen += trials[w]->new_list_seen();
    for (const std::string& f : failures[w]) ADD_FAILURE() << f;
  }
  std::printf("after the kills: %d old lists, %d new lists\n", old_seen, new_seen);
  // Kills that all landed on one side of the replacement would show nothing.
  if (kills >= 20) {
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
  }
}

}  // namespace
}  // namespace quorbel::testing
