// quorbel-cli run as root on a card that another user may write, while that
// user ("nobody", through setpriv) plants links and swaps folders: nothing
// of root's may come of it, no file outside the card is read or written.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "card_folder.h"
#include "cli_process.h"
#include "launcher_files.h"
#include "support/temp_folder.h"
#include "support/test_roms.h"

extern char** environ;

namespace quorbel::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t OTHER_USER = NOBODY;

// A command of the other user's; its exit code.
int as_other_user(std::vector<std::string> command) {
  command = as_nobody(std::move(command));
  std::vector<char*> argv;
  for (std::string& part : command) argv.push_back(part.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The folder and everything in it become the other user's.
void give_to_other_user(const fs::path& folder) {
  ASSERT_EQ(::lchown(folder.c_str(), OTHER_USER, OTHER_USER), 0);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    ASSERT_EQ(::lchown(entry.path().c_str(), OTHER_USER, OTHER_USER), 0);
}

std::optional<std::string> read_file_at(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void write_file_at(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string list_of(std::initializer_list<Rom> roms) {
  return as_text(fuzz::encode_list(table_of(roms), 0));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file of the folder that is setuid or setgid and belongs to root.
std::vector<std::string> roots_setuid_files(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info;
    if (::lstat(entry.path().c_str(), &info) == 0 && info.st_uid == 0 &&
        (info.st_mode & (S_ISUID | S_ISGID)) != 0)
      found.push_back(entry.path().filename().string());
  }
  return found;
}

// The other user's home, where that user keeps the card; the test's files
// in a folder that every user may enter.
class SecondUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's card is made by root";
    write_file_at(card / "ROMS" / "A.ROM", "AB" + std::string(3000, '\0'));
    write_file_at(card / "romList.lch", typed_list);
  }

  std::vector<std::string> run_on_card(std::vector<std::string> options = {},
                                       const fs::path& root = {}) const {
    std::vector<std::string> arguments = {"--root", (root.empty() ? card : root).string(), "--lang",
                                          "en"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
  }

  // A copy of a program, the other user's and setuid: a copy of it that
  // kept its bits and belonged to root would run as root.
  static void plant_setuid_program(const fs::path& path) {
    fs::copy_file("/usr/bin/id", path);
    ASSERT_EQ(::lchown(path.c_str(), OTHER_USER, OTHER_USER), 0);
    ::chmod(path.c_str(), 04755);
  }

  // Links of the other user's in the card: ROMS/S.ROM to a file that only
  // root may read, ROMS/OUT to a folder outside the card, ROMS/IN.ROM to an
  // image inside it.
  void plant_links() {
    const fs::path secret = top.make_folder("secret");
    ::chmod(secret.c_str(), 0700);
    write_file_at(secret / "S.BIN", secret_image);
    ::chmod((secret / "S.BIN").c_str(), 0600);
    write_file_at(secret / "Z.ROM", outside_image);
    write_file_at(card / "OTHER" / "X.ROM", inside_image);
    give_to_other_user(home);
    ASSERT_EQ(as_other_user({"/bin/ln", "-s", (secret / "S.BIN").string(),
                             (card / "ROMS" / "S.ROM").string()}),
              0);
    ASSERT_EQ(as_other_user({"/bin/ln", "-s", secret.string(), (card / "ROMS" / "OUT").string()}),
              0);
    ASSERT_EQ(
        as_other_user({"/bin/ln", "-s", "../OTHER/X.ROM", (card / "ROMS" / "IN.ROM").string()}), 0);
  }

  TempFolder top{Reach::everyone};
  fs::path home = top.make_folder("home");
  fs::path card = home / "card";
  const std::string typed_list = list_of({{"ROMS\\A.ROM", "Typed by the user", 3}});
  const std::string secret_image = "AB" + std::string(3000000, 'x');
  const std::string outside_image = "AB outside the card";
  const std::string inside_image = "AB inside the card";
};

// A list planted as a link to a setuid program of the other user's: root
// neither copies it to a ".bak" of its own nor reads it for names.
TEST_F(SecondUser, AListThatIsAnotherUsersLinkIsNeitherCopiedNorRead) {
  fs::remove(card / "romList.lch");
  give_to_other_user(home);
  plant_setuid_program(card / "evil");
  ASSERT_EQ(as_other_user({"/bin/ln", "-s", "evil", (card / "romList.lch").string()}), 0);
  const std::string link = (card / "romList.lch").string();

  const CliResult asked = run_cli(run_on_card());
  EXPECT_EQ(asked.exit_code, 6) << asked.out << asked.err;
  EXPECT_EQ(asked.err,
            "quorbel-cli: nothing written: the names in this file cannot be read (a link that "
            "another user owns): " +
                link + "; --force writes anyway\n");
  const CliResult forced = run_cli(run_on_card({"--force"}));
  EXPECT_EQ(forced.exit_code, 5) << forced.out << forced.err;
  EXPECT_EQ(forced.err, "quorbel-cli: cannot write " + link + ": a link that another user owns\n");
  // The names commands have no list to work on.
  const CliResult tidied = run_cli({"names", "tidy", "--root", card.string(), "--force"});
  EXPECT_EQ(tidied.exit_code, 1) << tidied.out << tidied.err;
  EXPECT_EQ(tidied.err, "quorbel-cli: cannot read " + link + ": a link that another user owns\n");

  EXPECT_EQ(fs::read_symlink(link), "evil");
  EXPECT_EQ(names_in(card), (std::vector<std::string>{"ROMS", "evil", "romList.lch"}));
  EXPECT_EQ(roots_setuid_files(card), std::vector<std::string>{});
}

// The names export's output planted the same way.
TEST_F(SecondUser, AnExportThroughAnotherUsersLinkIsRefused) {
  const fs::path mine = top.make_folder("mine");
  write_file_at(mine / "romList.lch", typed_list);
  give_to_other_user(home);
  plant_setuid_program(card / "evil");
  const std::string program = *read_file_at(card / "evil");
  const fs::path output = card / "names.csv";
  ASSERT_EQ(as_other_user({"/bin/ln", "-s", "evil", output.string()}), 0);

  const CliResult result =
      run_cli({"names", "export", "--root", mine.string(), "--output", output.string()});
  EXPECT_EQ(result.exit_code, 11) << result.out << result.err;
  EXPECT_EQ(result.err,
            "quorbel-cli: cannot write " + output.string() + ": a link that another user owns\n");
  EXPECT_EQ(fs::read_symlink(output), "evil");
  EXPECT_EQ(read_file_at(card / "evil"), program);
  EXPECT_EQ(names_in(card), (std::vector<std::string>{"ROMS", "evil", "names.csv", "romList.lch"}));
  EXPECT_EQ(roots_setuid_files(card), std::vector<std::string>{});
}

// The other user swaps the card for a link to another card while root scans
// it (the scan waits at PAUSE.ROM until the swap is done): the run ends and
// writes nothing, neither in the other card nor in the one it scanned.
TEST_F(SecondUser, ACardSwappedDuringTheScanEndsTheRunWithNothingWritten) {
  write_file_at(card / "ROMS" / "PAUSE.ROM", "AB");
  const fs::path other = top.make_folder("other");
  // Its A.ROM as the scanned card's, so that the merge would keep a line of it.
  const std::string others_list = list_of({{"ROMS\\A.ROM", "A typed on the other card", 3},
                                           {"ROMS\\B.ROM", "B typed on the other card", 1}});
  write_file_at(other / "romList.lch", others_list);
  write_file_at(other / "ROMS" / "B.ROM", "AB");
  give_to_other_user(home);
  const fs::path paused = top.path() / "paused";
  CliLimits limits;
  limits.environment = {std::string("LD_PRELOAD=") + PAUSE_LISTING_LIBRARY,
                        "QUORBEL_PAUSE_ENTRY=PAUSE.ROM", "QUORBEL_PAUSE_FILE=" + paused.string(),
                        // A sanitized build accepts a preloaded library before its runtime.
                        "ASAN_OPTIONS=verify_asan_link_order=0"};
  limits.output_file = (top.path() / "run.out").string();

  CliProcess run(run_on_card(), limits);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(paused) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(paused)) << "the scan never reached PAUSE.ROM";
  const fs::path moved = home / "card.old";
  ASSERT_EQ(as_other_user({"/bin/mv", card.string(), moved.string()}), 0);
  ASSERT_EQ(as_other_user({"/bin/ln", "-s", other.string(), card.string()}), 0);
  write_file_at(paused.string() + ".go", "");

  EXPECT_EQ(run.wait(), 5);
  const std::string out = *read_file_at(limits.output_file);
  EXPECT_NE(out.find("cannot write " + card.string() + ": folder moved or replaced during the run"),
            std::string::npos)
      << out;
  EXPECT_EQ(read_file_at(other / "romList.lch"), others_list);
  EXPECT_EQ(names_in(other), (std::vector<std::string>{"ROMS", "romList.lch"}));
  EXPECT_EQ(read_file_at(moved / "romList.lch"), typed_list);
  EXPECT_EQ(names_in(moved), (std::vector<std::string>{"ROMS", "romList.lch"}));
}

// Links of the other user's in the card: one to a file that only root may
// read and one to a folder outside the card are not followed (nothing of
// them is told, not even a size); one to an image inside the card is.
TEST_F(SecondUser, LinksOutOfTheCardAreNotFollowedAndLinksInsideAre) {
  ASSERT_NO_FATAL_FAILURE(plant_links());

  const CliResult result = run_cli(run_on_card({"--no-short-initial"}));
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("rejected (link leads outside the card): ROMS\\S.ROM\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("skipped folder (link leads outside the card): ROMS\\OUT\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("2930"), std::string::npos) << result.out;
  const std::string list = read_file_at(card / "romList.lch").value_or("");
  EXPECT_NE(list.find("Typed by the user"), std::string::npos);
  EXPECT_NE(list.find("ROMS\\IN.ROM"), std::string::npos);
  EXPECT_EQ(list.find("ROMS\\S.ROM"), std::string::npos);
  EXPECT_EQ(list.find("OUT"), std::string::npos);
}

// The names commands reach the list's files as the scan does. names export
// tells nothing of what a link out of the card leads to (not the name of a
// file in the folder it leads to), names tidy reads none of it for a DAT;
// through a link inside the card, both do.
TEST_F(SecondUser, TheNamesCommandsFollowNoLinkOutOfTheCard) {
  write_file_at(card / "romList.lch", list_of({{"ROMS\\IN.ROM", "IN.ROM", 1},
                                               {"ROMS\\OUT\\Z.ROM", "Z.ROM", 1},
                                               {"ROMS\\S.ROM", "S.ROM", 2930}}));
  ASSERT_NO_FATAL_FAILURE(plant_links());
  std::string games;
  for (const auto& [title, image] :
       {std::pair{"Inside", inside_image}, {"Outside", outside_image}, {"Secret", secret_image}}) {
    char crc[9];
    std::snprintf(
        crc, sizeof crc, "%08lx",
        crc32(0, reinterpret_cast<const Bytef*>(image.data()), static_cast<uInt>(image.size())));
    games += "<game name=\"" + std::string(title) + "\"><rom name=\"x.rom\" size=\"" +
             std::to_string(image.size()) + "\" crc=\"" + crc + "\"/></game>\n";
  }
  const fs::path dat =
      top.write("msx.xml", "<?xml version=\"1.0\"?>\n<datafile>\n" + games + "</datafile>\n");

  const CliResult exported = run_cli({"names", "export", "--root", card.string()});
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "\xEF\xBB\xBFpath,size_kib,name,file,origin\r\n"
            "\"ROMS\\IN.ROM\",1,\"IN.ROM\",\"IN.ROM\",\"file\"\r\n"
            "\"ROMS\\S.ROM\",2930,\"S.ROM\",\"S.ROM\",\"file\"\r\n"
            "\"ROMS\\OUT\\Z.ROM\",1,\"Z.ROM\",\"\",\"typed\"\r\n");
  const CliResult tidied =
      run_cli({"names", "tidy", "--root", card.string(), "--dat", dat.string()});
  EXPECT_EQ(tidied.exit_code, 0) << tidied.out << tidied.err;
  EXPECT_EQ(tidied.out,
            "changed: ROMS\\IN.ROM: \"IN.ROM\" -> \"Inside\"\n"
            "changed: ROMS\\S.ROM: \"S.ROM\" -> \"S\"\n"
            "2 names changed, 0 unchanged, 0 typed names kept, 1 file not found.\n"
            "romList.lch written.\n");
}

}  // namespace
}  // namespace quorbel::testing
