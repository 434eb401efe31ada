// What only a POSIX file system shows: names that are not UTF-8, symbolic
// links, "\" inside a name, pipes and devices, failures after an open, and
// the true 8.3 names of a FAT mount.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/text_encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/whole_file.h"
#include "support/file_system_helpers.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::bytes_of;
using testing::entry_lines;
using testing::lock_outcome;
using testing::or_minus_one;
using testing::or_null;
using testing::read_file;
using testing::read_range;
using testing::sorted_entries;
using testing::TempFolder;
using testing::write_outcome;
namespace fs = std::filesystem;

std::vector<FoundEntry> entries_of(std::string_view folder) {
  return sorted_entries(os_file_system(), folder);
}

std::string read_all(std::string_view path) { return read_range(os_file_system(), path, 0, 64); }

TEST(PosixNames, ANameThatIsNotUtf8IsListedAndReachedAgain) {
  TempFolder dir;
  const std::string folder_name = "dir\xE9";        // "diré" in Latin-1
  const std::string file_name = "bad\xFF\xC3.rom";  // a stray byte and a cut sequence
  dir.write(folder_name + "/" + file_name, "AB");

  const auto top = entries_of(dir.native());
  ASSERT_EQ(top.size(), 1u);
  EXPECT_TRUE(top[0].is_directory);
  EXPECT_EQ(std::string(top[0].long_name), folder_name);
  const std::string folder = join_path(dir.native(), top[0].long_name);

  const auto inner = entries_of(folder);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].size, 2u);
  EXPECT_EQ(std::string(inner[0].long_name), file_name);
  const std::string file = join_path(folder, inner[0].long_name);
  EXPECT_EQ(read_all(file), "AB");
  EXPECT_EQ(os_file_system().path_kind(file), PathKind::file);

  // Written, copied and renamed under such names, the bytes land in the same file.
  FileSystem& fs = os_file_system();
  ASSERT_TRUE(fs.write_file(file + ".tmp", bytes_of("XY"), 2));
  ASSERT_TRUE(fs.copy_file(file, file + ".bak"));
  ASSERT_TRUE(fs.rename_replace(file + ".tmp", file));
  EXPECT_EQ(read_file(dir.path() / folder_name / file_name), "XY");
  EXPECT_EQ(read_file(dir.path() / folder_name / (file_name + ".bak")), "AB");
}

TEST(PosixNames, ABackslashIsAnOrdinaryCharacter) {
  TempFolder dir;
  dir.write("a\\b.rom", "ab");
  EXPECT_FALSE(is_path_separator('\\'));
  const auto found = entries_of(dir.native());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].long_name, "a\\b.rom");
  EXPECT_EQ(read_all(join_path(dir.native(), found[0].long_name)), "ab");
  EXPECT_EQ(os_file_system().path_kind(dir.native("a")), PathKind::missing);
}

TEST(PosixLinks, ALinkCountsAsWhatItPointsToAndADanglingOneIsAnEmptyFile) {
  TempFolder dir;
  dir.write("target/inner.rom", "inner");
  dir.write("file.rom", "12345");
  fs::create_directory_symlink(dir.path() / "target", dir.path() / "folder link");
  fs::create_symlink(dir.path() / "file.rom", dir.path() / "file link");
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");

  EXPECT_EQ(entry_lines(entries_of(dir.native())),
            (std::vector<std::string>{"dangling 0", "file link 5", "file.rom 5", "folder link/ 0",
                                      "target/ 0"}));

  FileSystem& fs = os_file_system();
  EXPECT_EQ(fs.path_kind(dir.native("folder link")), PathKind::directory);
  EXPECT_EQ(fs.path_kind(dir.native("dangling")), PathKind::file);
  EXPECT_EQ(fs.folder_identity(dir.native("folder link")),
            fs.folder_identity(dir.native("target")));
  EXPECT_FALSE(fs.folder_identity(dir.native("dangling")));
  EXPECT_FALSE(fs.open_shared_read(dir.native("dangling")));
  EXPECT_EQ(entries_of(dir.native("folder link")).size(), 1u);
}

// An open folder reaches its entries relative to itself: they stay reachable
// when the folder's path changes meanwhile, and a name that is not UTF-8 too.
TEST(PosixFolderHandle, ReachesItsEntriesWhereverItsPathGoes) {
  TempFolder dir;
  dir.write("old/a\xFF.rom", "AB");
  dir.write("old/sub/inner.rom", "inner");
  FileSystem& fs = os_file_system();
  auto folder = or_null(fs.open_folder(dir.native("old")));
  ASSERT_NE(folder, nullptr);
  fs::rename(dir.path() / "old", dir.path() / "new");

  std::vector<FoundEntry> found;
  ASSERT_TRUE(folder->list_entries(found));
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.long_name < b.long_name; });
  EXPECT_EQ(entry_lines(found), (std::vector<std::string>{"a\xFF.rom 2", "sub/ 0"}));
  auto image = or_null(folder->open_shared_read(found[0].long_name));
  ASSERT_NE(image, nullptr);
  char two[2];
  EXPECT_EQ(or_minus_one(image->read_at(0, two, 2)), 2);
  EXPECT_EQ(std::string(two, 2), "AB");

  auto sub = or_null(folder->open_folder("sub"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->identity(), fs.folder_identity(dir.native("new/sub")));
  EXPECT_EQ(folder->identity(), fs.folder_identity(dir.native("new")));
  // A second listing, after a write, starts from the beginning again.
  ASSERT_TRUE(folder->write_file("b.rom", bytes_of("AB"), 2, {}));
  std::vector<FoundEntry> again;
  ASSERT_TRUE(folder->list_entries(again));
  EXPECT_EQ(again.size(), 3u);

  EXPECT_FALSE(folder->open_shared_read("missing.rom"));
  EXPECT_FALSE(folder->open_folder("missing"));
  EXPECT_FALSE(folder->open_folder(found[0].long_name));  // a file is no folder
  EXPECT_FALSE(fs.open_folder(dir.native("old")));
}

// Opened from the program folder, a folder tells of a link out of the card
// only that it is one (and whether it leads to a folder), and opens nothing
// through it; links that stay in the card are followed.
TEST(PosixFolderHandle, FollowsNoLinkOutOfTheCard) {
  TempFolder outside;
  outside.write("secret.bin", "AB secret");
  outside.write("games/G.ROM", "AB");
  TempFolder card;
  card.write("ROMS/A.ROM", "ABCD");
  fs::create_symlink(outside.path() / "secret.bin", card.path() / "ROMS" / "OUT.ROM");
  fs::create_directory_symlink(outside.path() / "games", card.path() / "ROMS" / "OUT");
  fs::create_symlink("A.ROM", card.path() / "ROMS" / "IN.ROM");
  fs::create_symlink(card.path() / "ROMS" / "A.ROM", card.path() / "ROMS" / "ABS.ROM");
  fs::create_directory_symlink("..", card.path() / "ROMS" / "UP");
  auto top = or_null(os_file_system().open_folder(card.native()));
  ASSERT_NE(top, nullptr);
  auto roms = or_null(top->open_folder("ROMS"));
  ASSERT_NE(roms, nullptr);

  std::vector<FoundEntry> found;
  ASSERT_TRUE(roms->list_entries(found));
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.long_name < b.long_name; });
  std::vector<std::string> seen;
  for (const FoundEntry& entry : found)
    seen.push_back(std::string(entry.long_name) + (entry.is_directory ? "/ " : " ") +
                   std::to_string(entry.size) + (entry.leads_outside ? " outside" : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"A.ROM 4", "ABS.ROM 4", "IN.ROM 4", "OUT/ 0 outside",
                                            "OUT.ROM 0 outside", "UP/ 0"}));
  EXPECT_EQ(roms->open_shared_read("OUT.ROM").status().detail(), LEADS_OUTSIDE);
  EXPECT_EQ(roms->open_folder("OUT").status().detail(), LEADS_OUTSIDE);
  EXPECT_TRUE(roms->open_shared_read("IN.ROM"));
  EXPECT_TRUE(roms->open_shared_read("ABS.ROM"));
  EXPECT_TRUE(roms->open_folder("UP"));
  // The card's own files are read through this program's own links, wherever they lead.
  fs::create_symlink(outside.path() / "secret.bin", card.path() / "romList.lch");
  EXPECT_TRUE(top->open_trusted_read("romList.lch"));
}

// Links that another user owns could point at any file that root may read:
// nothing is read or copied through them.
TEST(PosixWrites, NoCopyIsMadeThroughAnotherUsersLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's is made by root";
  TempFolder dir;
  dir.write("private.lch", "names");
  fs::create_symlink("private.lch", dir.path() / "list.lch");
  ASSERT_EQ(::lchown((dir.path() / "list.lch").c_str(), 65534, 65534), 0);
  auto folder = or_null(os_file_system().open_folder(dir.native()));
  ASSERT_NE(folder, nullptr);

  const Status refused = folder->copy_file("list.lch", "list.lch.bak");
  EXPECT_EQ(refused.detail(), UNTRUSTED_LINK);
  EXPECT_EQ(refused.path(), "list.lch");
  EXPECT_EQ(os_file_system().copy_file(dir.native("list.lch"), dir.native("list.lch.bak")).detail(),
            UNTRUSTED_LINK);
  EXPECT_EQ(folder->open_trusted_read("list.lch").status().detail(), UNTRUSTED_LINK);
  struct stat target;
  ASSERT_EQ(::stat((dir.path() / "private.lch").c_str(), &target), 0);
  const HeldFile held{std::span<const std::uint8_t>(bytes_of("names"), 5),
                      {target.st_dev, target.st_ino, 5, 0, 0}};
  EXPECT_EQ(folder->copy_held_file("list.lch", "list.lch.bak", held).detail(), UNTRUSTED_LINK);
  EXPECT_FALSE(fs::exists(dir.path() / "list.lch.bak"));
  const Status not_replaced = write_file_safely(*folder, "list.lch", bytes_of("new"), 3);
  EXPECT_EQ(not_replaced.detail(), UNTRUSTED_LINK);
  EXPECT_EQ(not_replaced.sub_fault(), SubFault::untrusted_link);
  EXPECT_EQ(refused.sub_fault(), SubFault::untrusted_link);
  EXPECT_EQ(folder->open_trusted_read("list.lch").status().sub_fault(), SubFault::untrusted_link);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "list.lch"));

  ASSERT_EQ(::lchown((dir.path() / "list.lch").c_str(), 0, 0), 0);
  EXPECT_TRUE(folder->copy_file("list.lch", "list.lch.bak"));
  EXPECT_EQ(read_file(dir.path() / "list.lch.bak"), "names");
}

// Files may grow to 4 bytes while it lives: a longer write fails after the open.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(PosixWrites, AWriteThatFailsAfterTheOpenIsIncomplete) {
  TempFolder dir;
  Status result;
  {
    FileSizeLimit limit;
    result = os_file_system().write_file(dir.native("list.lch"), bytes_of("0123456789"), 10);
  }
  EXPECT_EQ(write_outcome(result), INCOMPLETE);
  EXPECT_EQ(result.os_error(), EFBIG);
  // A failed write leaves nothing behind.
  EXPECT_TRUE(entries_of(dir.native()).empty());
}

// A ".tmp" left at the name, whatever it is, goes; the new file is made
// exclusively and is never a link's target.
TEST(PosixWrites, AWriteReplacesALinkAtItsNameAndNeverWritesThroughIt) {
  TempFolder outside;
  outside.write("precious", "not ours");
  TempFolder dir;
  const fs::path link = dir.path() / "list.lch.tmp";
  const fs::path dangling = dir.path() / "VRAX.FAV.tmp";
  fs::create_symlink(outside.path() / "precious", link);
  fs::create_symlink(outside.path() / "made-outside", dangling);
  const fs::path pipe = dir.path() / "stale.tmp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  FileSystem& fs = os_file_system();
  for (const fs::path& stale : {link, dangling, pipe}) {
    SCOPED_TRACE(stale.string());
    EXPECT_TRUE(fs.write_file(std::string(stale.string()), bytes_of("list"), 4));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stale)));
    EXPECT_EQ(read_file(stale), "list");
  }
  EXPECT_EQ(read_file(outside.path() / "precious"), "not ours");
  EXPECT_FALSE(fs::exists(outside.path() / "made-outside"));
}

TEST(PosixWrites, NewFilesAndCopiesKeepThePermissionsOfTheFileTheyReplace) {
  TempFolder outside;
  outside.write("private.lch", "names");
  ::chmod((outside.path() / "private.lch").c_str(), 0600);
  TempFolder dir;
  fs::create_symlink(outside.path() / "private.lch", dir.path() / "list.lch");
  dir.write("list.lch.bak", "older");
  ::chmod((dir.path() / "list.lch.bak").c_str(), 0644);
  const mode_t saved = ::umask(0);  // the umask would allow 0666
  FileSystem& fs = os_file_system();
  ASSERT_TRUE(fs.copy_file(dir.native("list.lch"), dir.native("list.lch.bak")));
  ASSERT_TRUE(
      fs.write_file(dir.native("list.lch.tmp"), bytes_of("new"), 3, dir.native("list.lch")));
  ASSERT_TRUE(fs.write_file(dir.native("other.tmp"), bytes_of("new"), 3));
  // Never setuid, setgid or sticky: a copy of root's would run as root.
  dir.write("program", "#!/bin/sh");
  ::chmod((dir.path() / "program").c_str(), 07755);
  ASSERT_TRUE(fs.copy_file(dir.native("program"), dir.native("program.bak")));
  ASSERT_TRUE(fs.write_file(dir.native("program.tmp"), bytes_of("new"), 3, dir.native("program")));
  ::umask(saved);
  auto mode = [](const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
  };
  EXPECT_EQ(read_file(dir.path() / "list.lch.bak"), "names");
  EXPECT_EQ(mode(dir.path() / "list.lch.bak"), 0600u);
  EXPECT_EQ(mode(dir.path() / "list.lch.tmp"), 0600u);
  EXPECT_EQ(mode(dir.path() / "other.tmp"), 0666u);
  EXPECT_EQ(mode(dir.path() / "program.bak"), 0755u);
  EXPECT_EQ(mode(dir.path() / "program.tmp"), 0755u);
}

// A ".bak" is written from the bytes in hand only while the file is the very
// version they were read from: the same file, size and times, as the copy
// finds them on the file it opened; else the file is copied.
TEST(PosixWrites, ABackupIsWrittenFromTheBytesInHandOnlyForTheVersionTheyWereReadFrom) {
  const auto rewrite = [](const fs::path& file) {
    std::ofstream(file, std::ios::trunc) << "other";
  };
  const auto set_modified = [](const fs::path& file, const struct stat& as) {
    const timespec times[2] = {as.st_atim, as.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  const struct {
    const char* what;
    std::function<void(const fs::path&, const struct stat&)> change;
    const char* backup;
  } cases[] = {
      {"the version read", [](const fs::path&, const struct stat&) {}, "HELD!"},
      {"rewritten in place, the same size",
       [&](const fs::path& file, const struct stat&) { rewrite(file); }, "other"},
      {"its time set back after a change",
       [&](const fs::path& file, const struct stat& read) {
         rewrite(file);
         set_modified(file, read);
       },
       "other"},
      {"replaced by another file of the same size and time",
       [&](const fs::path& file, const struct stat& read) {
         const fs::path other = file.string() + ".new";
         rewrite(other);
         set_modified(other, read);
         fs::rename(other, file);
       },
       "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path file = dir.write("list.lch", "names");
    auto folder = or_null(os_file_system().open_folder(dir.native()));
    ASSERT_NE(folder, nullptr);
    // Changed just now, the file could change again under the same times.
    EXPECT_FALSE(or_null(folder->open_trusted_read("list.lch"))->stamp());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Result<FileVersion> read = read_file_version(*folder, "list.lch");
    ASSERT_TRUE(read);
    if (!read->stamp) GTEST_SKIP() << "this file system tells time too coarsely for the test";
    EXPECT_EQ(std::string(read->bytes.bytes().begin(), read->bytes.bytes().end()), "names");
    struct stat as_read;
    ASSERT_EQ(::stat(file.c_str(), &as_read), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change(file, as_read);
    // Bytes in hand that differ from the file's show which were written.
    const HeldFile held{std::span<const std::uint8_t>(bytes_of("HELD!"), 5), *read->stamp};
    ASSERT_TRUE(write_file_safely(*folder, "list.lch", bytes_of("new"), 3, &held));
    EXPECT_EQ(read_file(dir.path() / "list.lch.bak"), c.backup);
    EXPECT_EQ(read_file(file), "new");
  }
}

TEST(PosixFolderLock, KeepsAnotherProcessOutForTheWholeWait) {
  TempFolder dir;
  FileSystem& fs = os_file_system();
  auto first = fs.lock_folder(dir.native(), "quorbel-card", 0);
  ASSERT_EQ(lock_outcome(first), "locked");
  // Another process, as a second run would be.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const auto begin = std::chrono::steady_clock::now();
    const auto second = os_file_system().lock_folder(dir.native(), "quorbel-card", 300);
    const bool waited = std::chrono::steady_clock::now() - begin >= std::chrono::milliseconds(300);
    _exit(lock_outcome(second) == "busy" && waited ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PosixWrites, ACopyThatFailsLeavesTheTargetAsItWasAndNoPartialFile) {
  TempFolder dir;
  dir.write("list.lch", "0123456789");
  dir.write("list.lch.bak", "old");
  Status copied;
  {
    FileSizeLimit limit;
    copied = os_file_system().copy_file(dir.native("list.lch"), dir.native("list.lch.bak"));
  }
  EXPECT_FALSE(copied);
  // The reason reaches the caller, to be named in the message.
  EXPECT_EQ(copied.os_error(), EFBIG);
  EXPECT_EQ(read_file(dir.path() / "list.lch.bak"), "old");
  EXPECT_EQ(entries_of(dir.native()).size(), 2u);
}

TEST(PosixWrites, ACopyReplacesATemporaryFileLeftByAnEarlierRun) {
  TempFolder dir;
  dir.write("list.lch", "new");
  dir.write("list.lch.bak.tmp", std::string(100, 'x'));
  ASSERT_TRUE(os_file_system().copy_file(dir.native("list.lch"), dir.native("list.lch.bak")));
  EXPECT_EQ(read_file(dir.path() / "list.lch.bak"), "new");
  EXPECT_EQ(entries_of(dir.native()).size(), 2u);
}

// A named pipe or a device where a file is expected neither blocks nor is
// taken for a file; a rename still replaces the name.
TEST(PosixWrites, WhatIsNoPlainFileIsNeitherReadNorWrittenNorCopied) {
  TempFolder dir;
  const fs::path pipe = dir.path() / "list.lch";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  dir.write("other.lch", "bytes");
  FileSystem& fs = os_file_system();
  EXPECT_EQ(fs.path_kind(dir.native("list.lch")), PathKind::file);
  auto opened = or_null(fs.open_shared_read(dir.native("list.lch")));
  EXPECT_TRUE(opened == nullptr || !opened->size());
  EXPECT_FALSE(read_whole_file(dir.native("list.lch"), os_file_system()));
  EXPECT_FALSE(fs.copy_file(dir.native("list.lch"), dir.native("copy.lch")));
  EXPECT_FALSE(fs.copy_file(dir.native("other.lch"), dir.native("list.lch")));
  EXPECT_TRUE(fs::is_fifo(pipe));
  if (fs::exists("/dev/zero")) {
    auto device = or_null(fs.open_shared_read("/dev/zero"));
    EXPECT_TRUE(device == nullptr || !device->size());
    EXPECT_FALSE(read_whole_file("/dev/zero", os_file_system()));
  }

  EXPECT_TRUE(fs.rename_replace(dir.native("other.lch"), dir.native("list.lch")));
  EXPECT_EQ(read_file(pipe), "bytes");
}

TEST(PosixPaths, MakeAbsoluteNormalisesLexically) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"/a//b/./c/../d", "/a/b/d"},
      {"/", "/"},
      {"/..", "/"},
      {"/../x", "/x"},
      {"/a/", "/a"},
      {"//a///b", "/a/b"},
      {"/a/b/..", "/a"},
      {"/a/.hidden/..x", "/a/.hidden/..x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(make_absolute(c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

TEST(PosixPaths, NameToAnsiIsWindows1252) {
  char out[16];
  EXPECT_EQ(name_to_ansi("\u00E9t\u00E9 \u0153\u2122\u0100", '?', out, sizeof out), 7u);
  EXPECT_STREQ(out, "\xE9t\xE9 \x9C\x99?");
}

// The true 8.3 names come from the kernel's FAT driver, on a real FAT image
// mounted through a loop device.
class FatMount : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a FAT image needs root";
    std::ifstream known("/proc/filesystems");
    const std::string all((std::istreambuf_iterator<char>(known)),
                          std::istreambuf_iterator<char>());
    if (all.find("vfat") == std::string::npos)
      GTEST_SKIP() << "this kernel has no vfat file system (not in /proc/filesystems)";
    const fs::path image = dir_.path() / "card.img";
    mount_point_ = dir_.make_folder("card");
    std::error_code error;
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, 16 * 1024 * 1024, error);
    if (error || !run("mkfs.vfat '" + image.string() + "'"))
      GTEST_SKIP() << "mkfs.vfat (dosfstools) could not make a FAT image";
    if (!run("mount -o loop '" + image.string() + "' '" + mount_point_.string() + "'"))
      GTEST_SKIP() << "the FAT image could not be mounted (no loop device?)";
    mounted_ = true;
  }

  void TearDown() override {
    if (mounted_) run("umount '" + mount_point_.string() + "'");
  }

  static bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }

  TempFolder dir_;
  fs::path mount_point_;
  bool mounted_ = false;
};

// Under the driver's default options (shortname=mixed) a name in small
// letters gets a long-name record of its own; only a name in capitals that is
// valid 8.3 is stored without one. Every entry has its 8.3 name.
TEST_F(FatMount, ListsTheTrue83NamesBesideTheLongOnes) {
  std::ofstream(mount_point_ / "My Game.rom") << "AB";
  std::ofstream(mount_point_ / "game.rom") << "ABC";
  std::ofstream(mount_point_ / "GAME2.ROM") << "ABCD";
  fs::create_directory(mount_point_ / "Long Folder Name");
  std::ofstream(mount_point_ / "Long Folder Name" / "inner.rom") << "x";

  const std::string card = std::string(mount_point_.string());
  const auto found = entries_of(card);
  EXPECT_EQ(entry_lines(found), (std::vector<std::string>{"GAME2.ROM 4", "Long Folder Name/ 0",
                                                          "My Game.rom 2", "game.rom 3"}));
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].alternate_name, "GAME2.ROM");
  EXPECT_EQ(found[1].alternate_name, "LONGFO~1");
  EXPECT_EQ(found[2].alternate_name, "MYGAME~1.ROM");
  EXPECT_EQ(found[3].alternate_name, "GAME.ROM");
  for (const auto& entry : found) EXPECT_FALSE(entry.alternate_name_inexact);

  const auto inner = entries_of(join_path(card, found[1].long_name));
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].long_name, "inner.rom");
}

// The driver shows a stored byte of the code page as UTF-8 (the default
// utf8 option); the listing gives the byte back, which is what the launcher
// looks up: code page 437's 0x90 for É.
TEST_F(FatMount, AnAccentedShortNameIsItsStoredBytes) {
  std::ofstream(mount_point_ / "Caf\xC3\xA9.rom") << "AB";
  std::ofstream(mount_point_ / "Pok\xC3\xA9mon Rouge.rom") << "AB";
  const auto found = entries_of(std::string(mount_point_.string()));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].long_name, "Caf\u00E9.rom");
  EXPECT_EQ(found[0].alternate_name, "CAF\x90.ROM");
  EXPECT_EQ(found[1].alternate_name, "POK\x90MO~1.ROM");
}

}  // namespace
}  // namespace quorbel
