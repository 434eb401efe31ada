#include "platform/posix/journaled_volume.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/syscall.h>
#endif

#include "platform/file_system.h"
#include "platform/whole_file.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

#ifdef __linux__

TEST(JournaledVolume, WhichFileSystemsJournalTheirMetadata) {
  const struct {
    std::int64_t type;
    const char* mounted_as;
    bool journals;
  } cases[] = {
      {EXT4_SUPER_MAGIC, "ext4", true},
      {EXT4_SUPER_MAGIC, "ext3", true},
      {EXT4_SUPER_MAGIC, "ext2", false},  // the same type, no journal
      {EXT4_SUPER_MAGIC, "", false},      // no mount found to tell which
      {XFS_SUPER_MAGIC, "xfs", true},
      {BTRFS_SUPER_MAGIC, "btrfs", true},
      {MSDOS_SUPER_MAGIC, "vfat", false},
      {0x2011BAB0, "exfat", false},
      {FUSE_SUPER_MAGIC, "fuse.fusefat", false},
      {TMPFS_MAGIC, "tmpfs", false},
      {0x12345678, "ext4", false},  // a name alone proves nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mounted_as);
    EXPECT_EQ(journals_metadata(c.type, c.mounted_as), c.journals);
  }
}

bool folder_journals(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool journals = journals_metadata(fd);
  ::close(fd);
  return journals;
}

std::string file_system_of(const fs::path& folder) {
  const std::optional<FolderVolume> volume = os_file_system().folder_volume(folder.string());
  return volume ? volume->file_system : std::string();
}

// The folders of this machine, as they are mounted.
TEST(JournaledVolume, TheFoldersOfThisMachine) {
  TempFolder dir;
  const std::string type = file_system_of(dir.path());
  if (type == "ext4" || type == "xfs" || type == "btrfs") {
    EXPECT_TRUE(folder_journals(dir.path())) << type;
  } else if (type == "tmpfs" || type == "ext2" || type.empty()) {
    EXPECT_FALSE(folder_journals(dir.path())) << type;
  }
  if (file_system_of("/dev/shm") == "tmpfs") {
    EXPECT_FALSE(folder_journals("/dev/shm"));
  }
}

// How many times this program has synced a file or folder and written a
// whole volume out: the test binary's own fsync and syncfs, which count,
// then make the system call (also in a static build, which has no dlsym).
int file_syncs = 0;
int whole_volume_syncs = 0;

}  // namespace
}  // namespace quorbel

extern "C" int fsync(int fd) {
  ++quorbel::file_syncs;
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int syncfs(int fd) {
  ++quorbel::whole_volume_syncs;
  return static_cast<int>(::syscall(SYS_syncfs, fd));
}

namespace quorbel {
namespace {

// The syncs of a folder handle's sync() in folder.
int syncs_of_a_sync(const fs::path& folder) {
  Result<std::unique_ptr<FolderHandle>> handle = os_file_system().open_folder(folder.string());
  if (!handle) return -1;
  const int before = whole_volume_syncs;
  (*handle)->sync();
  (*handle)->sync();
  return whole_volume_syncs - before;
}

struct Syncs {
  int files = 0, volumes = 0;
  friend bool operator==(const Syncs&, const Syncs&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Syncs& syncs) {
    return out << syncs.files << " fsync, " << syncs.volumes << " syncfs";
  }
};

// The syncs of a replacement of a file of folder that has one, and a ".bak".
Syncs syncs_of_a_replacement(const fs::path& folder) {
  std::ofstream(folder / "list.lch") << "old";
  std::ofstream(folder / "list.lch.bak") << "older";
  const Syncs before{file_syncs, whole_volume_syncs};
  const std::string bytes = "new";
  const Status written = write_file_safely((folder / "list.lch").string(),
                                           reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size(), os_file_system());
  EXPECT_TRUE(written) << written.path();
  return {file_syncs - before.files, whole_volume_syncs - before.volumes};
}

bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A FAT image mounted through FUSE by fusefat.
class FuseFatMount : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting through FUSE needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
    if (!run("command -v fusefat") || !run("command -v mkfs.vfat"))
      GTEST_SKIP() << "fusefat or mkfs.vfat (dosfstools) missing";
    const fs::path image = dir_.path() / "card.img";
    point_ = dir_.make_folder("card");
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, 8 * 1024 * 1024);
    ASSERT_TRUE(run("mkfs.vfat '" + image.string() + "'"));
    ASSERT_TRUE(run("fusefat -o rw+ '" + image.string() + "' '" + point_.string() + "'"));
    mounted_ = true;
  }

  void TearDown() override {
    for (int i = 0; mounted_ && i < 50 && !run("fusermount -u '" + point_.string() + "'"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  TempFolder dir_;
  fs::path point_;
  bool mounted_ = false;
};

TEST_F(FuseFatMount, KeepsNoJournal) {
  EXPECT_EQ(file_system_of(point_), "fuse.fusefat");
  EXPECT_FALSE(folder_journals(point_));
}

// The whole volume is written out at every sync where the file system may
// reorder its writes, and only there.
TEST_F(FuseFatMount, AFolderSyncWritesTheWholeVolumeOutWhereNeeded) {
  EXPECT_EQ(syncs_of_a_sync(point_), 2);
  if (file_system_of("/dev/shm") == "tmpfs") {
    EXPECT_EQ(syncs_of_a_sync("/dev/shm"), 2);
  }
  TempFolder dir;
  if (file_system_of(dir.path()) == "ext4") {
    EXPECT_EQ(syncs_of_a_sync(dir.path()), 0);
  }
}

// FAT tells time in steps of two seconds: a file changed a moment ago could
// be changed again under the same times, so it has no stamp that a ".bak"
// could be written from the bytes in hand by.
TEST_F(FuseFatMount, AFileChangedWithinFatsTimeStepHasNoStamp) {
  std::ofstream(point_ / "list.lch") << "names";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Result<std::unique_ptr<FolderHandle>> folder = os_file_system().open_folder(point_.string());
  ASSERT_TRUE(folder);
  Result<std::unique_ptr<ReadHandle>> file = (*folder)->open_trusted_read("list.lch");
  ASSERT_TRUE(file);
  EXPECT_FALSE((*file)->stamp());
}

// Each step of a replacement is made durable once: the ".bak"'s copy, the
// ".tmp" and the target each synced with their folder (the folder once
// after each rename), the whole volume written out after each step where
// the file system keeps no journal.
TEST_F(FuseFatMount, EachStepOfAReplacementIsSyncedOnce) {
  EXPECT_EQ(syncs_of_a_replacement(point_), (Syncs{5, 3}));
  TempFolder dir;
  if (file_system_of(dir.path()) == "ext4") {
    EXPECT_EQ(syncs_of_a_replacement(dir.path()), (Syncs{5, 0}));
  }
}

#endif

}  // namespace
}  // namespace quorbel
