/*
 * Checks how a mount's type is turned into the two FAT flags of a FolderVolume, and that a real
 * folder can be looked up. The table test feeds hand-made mount entries to volume_of_mount, so it
 * needs no such mounts. The other goes through os_file_system() with a temporary folder.
 */
#include "platform/posix/folder_volume.h"

#include <gtest/gtest.h>

#include "common/text_encoding.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

TEST(FolderVolume, WhichMountsGiveShortNames) {
  // The flags part ways for FAT served through FUSE: "fuse.fusefat" is fat but gives no short
  // names. "fuseblk" alone has no dot, so no driver can be read from it.
  const struct {
    const char* type;
    bool fat, gives_short_names;
  } cases[] = {
      {"vfat", true, true},          {"msdos", true, true},
      {"fuse.fusefat", true, false}, {"fuseblk.fusefat", true, false},
      {"exfat", false, false},       {"fuse.exfat", false, false},
      {"fuseblk", false, false},     {"ext4", false, false},
      {"tmpfs", false, false},       {"ntfs3", false, false},
      {"fuse.sshfs", false, false},  {"overlay", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const FolderVolume volume = volume_of_mount({"/", "/media/card", c.type, "/dev/sdb1", "rw"});
    EXPECT_EQ(volume.file_system, c.type);
    EXPECT_EQ(volume.fat, c.fat);
    EXPECT_EQ(volume.gives_short_names, c.gives_short_names);
    EXPECT_EQ(volume.source, "/dev/sdb1");
    EXPECT_EQ(volume.mount_point, "/media/card");
    EXPECT_EQ(volume.mounted_root, "/");
  }
}

// The folders of this machine's tests lie on no FAT volume.
TEST(FolderVolume, AFolderOfThisMachine) {
  testing::TempFolder dir;
  const std::optional<FolderVolume> volume = os_file_system().folder_volume(dir.native());
#ifdef __linux__
  ASSERT_TRUE(volume);
  EXPECT_FALSE(volume->file_system.empty());
  EXPECT_FALSE(volume->gives_short_names) << volume->file_system;
#endif
  // A folder that does not exist has no volume on any platform, so this stands outside the #ifdef.
  EXPECT_FALSE(os_file_system().folder_volume(dir.native() + "/missing"));
}

}  // namespace
}  // namespace quorbel
