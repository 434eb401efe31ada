// Scans of real trees that only POSIX file systems can hold.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "scan/dir_listing.h"
#include "scan/rom_scan.h"
#include "platform/path.h"
#include "support/file_system_helpers.h"
#include "support/scan_test_run.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using testing::expect_links_outcome;
using testing::read_file_range;
using testing::ScanRun;
using testing::TempFolder;

// Both kinds of tree are scanned with the signature test, as a user would.
struct SignedScan : ScanRun {
  explicit SignedScan(const TempFolder& dir) : ScanRun(os_file_system()) {
    context.input.options.check_signature = true;
    limit_records(10000);
    run(dir.native());
  }
};

TEST(RomScanPosix, SymlinkLoopsAreNotEnteredAndTheScanEnds) {
  TempFolder dir;
  dir.write("R.ROM", "AB");
  dir.write("Sub/S.ROM", "AB");
  dir.write("Other/O.ROM", "AB");
  // Two links back to the top in one folder would otherwise take 2^65 steps.
  fs::create_directory_symlink("..", dir.path() / "Sub" / "Back");
  fs::create_directory_symlink(dir.path(), dir.path() / "Sub" / "Twin");
  fs::create_directory_symlink(".", dir.path() / "Sub" / "Self");
  fs::create_directory_symlink("../Other", dir.path() / "Sub" / "Side");

  const SignedScan scan(dir);
  expect_links_outcome(scan);
}

// A pipe, a socket and a link to nothing are no images, even where the
// signature is not read; opening the pipe would have waited for a writer.
TEST(RomScanPosix, OnlyPlainFilesAreImages) {
  TempFolder dir;
  dir.write("GAME.ROM", "AB");
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE.ROM").c_str(), 0644), 0);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir.path() / "SOCKET.ROM").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(listening);
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "LINK.ROM");

  for (const bool check_signature : {false, true}) {
    ScanRun scan(os_file_system());
    scan.context.input.options.check_signature = check_signature;
    scan.limit_records(100);
    scan.run(dir.native());
    EXPECT_EQ(scan.short_paths(), std::multiset<std::string>{"GAME.ROM"});
    EXPECT_EQ(scan.lines(),
              (std::multiset<std::string>{"rejected (not a regular file): LINK.ROM",
                                          "rejected (not a regular file): PIPE.ROM",
                                          "rejected (not a regular file): SOCKET.ROM"}));
  }
}

TEST(RomScanPosix, NamesThatAreNotUtf8StayReachable) {
  TempFolder dir;
  const fs::path file = dir.path() / std::string("gam\xFF.rom");
  std::ofstream(file, std::ios::binary) << "AB";
  fs::create_directory(dir.path() / std::string("d\xFE"));
  std::ofstream(dir.path() / std::string("d\xFE") / "IN.ROM", std::ios::binary) << "AB";

  const SignedScan scan(dir);
  EXPECT_TRUE(scan.short_paths().empty());
  // The log keeps the bytes of the names, for the front end to show.
  EXPECT_EQ(scan.lines(), (std::multiset<std::string>{"rejected (no 8.3 name): gam\xFF.rom",
                                                      "skipped folder without 8.3 name: d\xFE"}));
  EXPECT_EQ(scan.context.outcome.rejected_count(), 2);

  DirListing listing;
  ASSERT_TRUE(list_folder(dir.native(), listing, os_file_system()));
  // Found by its own bytes, not by the "?" of its Windows-1252 form.
  EXPECT_EQ(find_dir_entry(listing, "gam?.rom", false), std::nullopt);
  const std::optional<std::size_t> index = find_dir_entry(listing, "gam\xFF.rom", false);
  ASSERT_TRUE(index);
  char bytes[4] = {};
  EXPECT_EQ(read_file_range(join_path(dir.native(), listing.entries[*index].name), 0, bytes, 4,
                            os_file_system()),
            2);
  EXPECT_STREQ(bytes, "AB");
}

}  // namespace
}  // namespace quorbel
