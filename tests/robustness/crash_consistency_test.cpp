// quorbel-cli killed with SIGKILL at random moments while it replaces a list
// of 65,534 lines: the user's list and favourites are at every moment either
// the old or the new version, each backup a complete earlier version, and the
// next run finishes the job, with a record beside the list that agrees with
// it line for line.
//
// QUORBEL_CRASH_KILLS sets the number of kills (default 100); QUORBEL_CRASH_SEED
// replays the moments of an earlier run.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "card_folder.h"
#include "cli_process.h"
#include "formats/line_record_format.h"
#include "formats/path_index.h"
#include "formats/romlist_format.h"
#include "launcher_files.h"

namespace quorbel::testing {
namespace {

using Clock = std::chrono::steady_clock;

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
  std::vector<Rom> current;
  std::vector<Rom> older;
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
  return {as_text(fuzz::encode_list(testing::table_of(current), 0)),
          as_text(fuzz::encode_list(testing::table_of(older), 0)),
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

// Where a kill falls: anywhere in the run, anywhere in its writing (from the
// first change in the program folder to the end), or around the list's
// replacement (from that first change until just after the rename).
enum Window { WHOLE_RUN, WRITING, LIST_REPLACEMENT, WINDOW_COUNT };
constexpr const char* WINDOW_NAMES[] = {"anywhere", "while writing",
                                        "around the list's replacement"};

// What a card holds after a successful run.
constexpr std::string_view CARD_FILES[] = {"ROMS",           "romList.lch",  "romList.lch.bak",
                                           "VRAX.FAV",       "VRAX.FAV.bak", "QUORBEL.REC",
                                           "QUORBEL.REC.bak"};

// What is wrong with the record beside the list: each image has its line,
// and each line agrees with the list's line of its path; empty when nothing.
std::string record_fault(const std::string& list, const std::optional<std::string>& record) {
  if (!record) return "QUORBEL.REC is missing";
  const auto bytes = reinterpret_cast<const std::uint8_t*>(record->data());
  const Result<std::vector<LineRecord>> lines = read_line_record({bytes, record->size()});
  if (!lines) return "QUORBEL.REC cannot be read: " + lines.status().detail();
  RomTable entries;
  if (!read_rom_list(reinterpret_cast<const std::uint8_t*>(list.data()), list.size(), entries))
    return "romList.lch cannot be read";
  if (lines->size() != entries.count()) return "QUORBEL.REC has not a line for each image";
  const PathIndex index(entries);
  for (const LineRecord& line : *lines) {
    const std::optional<std::size_t> entry = index.find(line.path);
    if (!entry || !record_agrees(line.view(), entries.entries[*entry]))
      return "QUORBEL.REC disagrees with romList.lch at " + line.path;
  }
  return {};
}

class Trials {
 public:
  Trials(const StartState& start, unsigned seed) : start_(start), random_(seed) {
    card_.add_roms("G", ROM_COUNT);
  }

  // One run without a kill: the new files, and the moments of its phases.
  void calibrate() {
    reset();
    const FileStamp folder_before = stamp(card_.program_dir());
    const FileStamp list_before = stamp(card_.path("romList.lch"));
    Clock::time_point begin = Clock::now();
    CliProcess run(arguments());
    Clock::time_point deadline = begin + std::chrono::seconds(60);
    Clock::time_point writing = wait_for_change(card_.program_dir(), folder_before, deadline);
    Clock::time_point replaced = wait_for_change(card_.path("romList.lch"), list_before, deadline);
    ASSERT_EQ(run.wait(), 0) << "an uninterrupted run failed";
    Clock::time_point end = Clock::now();
    span_[WHOLE_RUN] = end - begin;
    span_[WRITING] = end - writing;
    span_[LIST_REPLACEMENT] = (replaced - writing) * 6 / 5;
    new_list_ = card_.read("romList.lch").value_or("");
    new_favourites_ = card_.read("VRAX.FAV").value_or("");
    ASSERT_GE(new_list_.size(), 66u);
    ASSERT_EQ(static_cast<std::uint8_t>(new_list_[64]) | static_cast<std::uint8_t>(new_list_[65])
                                                             << 8,
              2 * ROM_COUNT)
        << "the new list does not have the lines it should";
    ASSERT_NE(new_favourites_, start_.favourites);
  }

  // Kills one run in the window, checks what it left, then checks that a run
  // after it ends with the files of an uninterrupted run.
  void kill_once(Window window, std::vector<std::string>& failures) {
    reset();
    const FileStamp folder_before = stamp(card_.program_dir());
    Clock::time_point begin = Clock::now();
    Clock::time_point kill_at;
    {
      CliProcess run(arguments());
      Clock::time_point from = begin;
      if (window != WHOLE_RUN)
        from = wait_for_change(card_.program_dir(), folder_before, begin + span_[WHOLE_RUN] * 4);
      kill_at = from + pick(span_[window] +
                            (window == WHOLE_RUN ? span_[window] / 10 : Clock::duration{}));
      std::this_thread::sleep_until(kill_at);
      run.kill();
      run.wait();
    }
    const std::string moment =
        "killed " +
        std::to_string(
            std::chrono::duration_cast<std::chrono::microseconds>(kill_at - begin).count()) +
        " us after the start (" + WINDOW_NAMES[window] + "): ";
    const std::string list = card_.read("romList.lch").value_or("(none)");
    const std::string favourites = card_.read("VRAX.FAV").value_or("(none)");
    const bool list_is_new = list == new_list_;
    if (!list_is_new && list != start_.list)
      failures.push_back(moment + "romList.lch is neither the old nor the new list");
    if (favourites != new_favourites_ && favourites != start_.favourites)
      failures.push_back(moment + "VRAX.FAV is neither the old nor the new file");
    if (!list_is_new && favourites == new_favourites_)
      failures.push_back(moment + "VRAX.FAV was replaced before romList.lch");
    expect_backup("romList.lch.bak", {start_.list_backup, start_.list}, moment, failures);
    expect_backup("VRAX.FAV.bak", {start_.favourites_backup, start_.favourites}, moment, failures);
    ++seen_[window][list_is_new];

    CliResult next = run_cli(arguments());
    const std::string after = moment + "after the next run, ";
    if (next.exit_code != 0)
      failures.push_back(moment + "the next run failed: " + next.out + next.err);
    if (card_.read("romList.lch") != new_list_)
      failures.push_back(after + "romList.lch is not the new list");
    if (card_.read("VRAX.FAV") != new_favourites_)
      failures.push_back(after + "VRAX.FAV is not the new file");
    expect_backup("romList.lch.bak", {start_.list, new_list_}, after, failures);
    expect_backup("VRAX.FAV.bak", {start_.favourites, new_favourites_}, after, failures);
    if (const std::string fault = record_fault(new_list_, card_.read("QUORBEL.REC"));
        !fault.empty())
      failures.push_back(after + fault);
    for (const auto& entry : std::filesystem::directory_iterator(card_.program_dir())) {
      const std::string name = entry.path().filename().string();
      if (std::find(std::begin(CARD_FILES), std::end(CARD_FILES), name) == std::end(CARD_FILES))
        failures.push_back(after + name + " is left behind");
    }
  }

  Clock::duration span(Window window) const { return span_[window]; }
  // Kills in the window after which the list was the old one, or the new one.
  int seen(Window window, bool new_list) const { return seen_[window][new_list]; }

 private:
  std::vector<std::string> arguments() const {
    return card_.run_arguments({"--no-signature", "--quiet"});
  }

  // The start state, and nothing that a killed run left beside it.
  void reset() {
    for (const auto& entry : std::filesystem::directory_iterator(card_.program_dir()))
      if (entry.path().filename() != "ROMS") std::filesystem::remove(entry.path());
    card_.write("romList.lch", start_.list);
    card_.write("romList.lch.bak", start_.list_backup);
    card_.write("VRAX.FAV", start_.favourites);
    card_.write("VRAX.FAV.bak", start_.favourites_backup);
  }

  // The moment the file or folder changes (a rename gives a file a new inode,
  // a file made or renamed in a folder its time), or the deadline.
  Clock::time_point wait_for_change(const std::filesystem::path& path, const FileStamp& before,
                                    Clock::time_point deadline) {
    while (Clock::now() < deadline && stamp(path) == before)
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
      failures.push_back(moment + name + " is no complete earlier version (" +
                         std::to_string(backup->size()) + " bytes)");
  }

  const StartState& start_;
  std::mt19937 random_;
  CardFolder card_;
  Clock::duration span_[WINDOW_COUNT] = {};
  int seen_[WINDOW_COUNT][2] = {};
  std::string new_list_;
  std::string new_favourites_;
};

long long milliseconds(Clock::duration d) {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

TEST(CrashConsistency, KilledRunLeavesOldOrNewFilesAndTheNextRunFinishes) {
  const int kills = std::max(env_int("QUORBEL_CRASH_KILLS", 100), 1);
  const unsigned seed = static_cast<unsigned>(
      env_int("QUORBEL_CRASH_SEED", static_cast<int>(std::random_device{}())));
  const int cards = std::max(
      env_int("QUORBEL_CRASH_CARDS",
              static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u))),
      1);
  std::printf("%d kills on %d cards, QUORBEL_CRASH_SEED=%u\n", kills, cards, seed);
  const StartState start = make_start_state();

  std::vector<std::unique_ptr<Trials>> trials;
  for (int c = 0; c < cards; ++c) {
    trials.push_back(std::make_unique<Trials>(start, seed + static_cast<unsigned>(c)));
    trials.back()->calibrate();
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::printf("a run takes %lld ms, its writing %lld ms, up to the list's replacement %lld ms\n",
              milliseconds(trials[0]->span(WHOLE_RUN)), milliseconds(trials[0]->span(WRITING)),
              milliseconds(trials[0]->span(LIST_REPLACEMENT)));

  // One kill in four anywhere, one in the writing, two around the replacement.
  constexpr Window SCHEDULE[] = {WHOLE_RUN, WRITING, LIST_REPLACEMENT, LIST_REPLACEMENT};
  std::vector<std::vector<std::string>> failures(cards);
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < cards; ++c) {
    threads.emplace_back([&, c] {
      for (int k; (k = next++) < kills;) trials[c]->kill_once(SCHEDULE[k % 4], failures[c]);
    });
  }
  for (std::thread& t : threads) t.join();

  int seen[2] = {};
  for (int w = 0; w < WINDOW_COUNT; ++w) {
    int window_seen[2] = {};
    for (const auto& t : trials)
      for (int new_list = 0; new_list < 2; ++new_list)
        window_seen[new_list] += t->seen(static_cast<Window>(w), new_list);
    std::printf("killed %s: %d times the old list was left, %d times the new\n", WINDOW_NAMES[w],
                window_seen[0], window_seen[1]);
    seen[0] += window_seen[0];
    seen[1] += window_seen[1];
  }
  for (const auto& card_failures : failures)
    for (const std::string& f : card_failures) ADD_FAILURE() << f;
  // Kills that all landed on one side of the replacement would show nothing.
  if (kills >= 20) {
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
  }
}

}  // namespace
}  // namespace quorbel::testing
