#include "platform/posix/mount_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace quorbel {
namespace {

constexpr std::string_view MOUNTINFO =
    "22 1 259:1 / / rw,relatime shared:1 - ext4 /dev/root rw\n"
    "40 22 8:17 / /media/card rw,nosuid,nodev,relatime shared:120 - vfat /dev/sdb1 "
    "rw,codepage=850,iocharset=iso8859-1,shortname=mixed,errors=remount-ro\n"
    "41 22 0:52 / /media/My\\040Card rw,nosuid - fuse.fusefat /tmp/card\\040one.img rw,user_id=0\n"
    "42 22 8:17 /ROMS /srv/roms rw - vfat /dev/sdb1 rw,codepage=850\n"
    "43 22 7:0 / /mnt/x rw - exfat /dev/loop0\n";

TEST(MountTable, TheMountOfADevice) {
  const struct {
    unsigned major, minor;
    const char* path;
    const char* type;
    const char* source;
    const char* mount_point;
    const char* root;
  } cases[] = {
      {259, 1, "/home/me", "ext4", "/dev/root", "/", "/"},
      {8, 17, "/media/card/ROMS", "vfat", "/dev/sdb1", "/media/card", "/"},
      // The same card bound elsewhere: the mount that holds the path.
      {8, 17, "/srv/roms/SUB", "vfat", "/dev/sdb1", "/srv/roms", "/ROMS"},
      // A path below neither: the first of its mounts.
      {8, 17, "/elsewhere", "vfat", "/dev/sdb1", "/media/card", "/"},
      // "\040" is a space; a prefix of a name is not a folder above it.
      {0, 52, "/media/My Card/x", "fuse.fusefat", "/tmp/card one.img", "/media/My Card", "/"},
      {8, 17, "/media/cardboard", "vfat", "/dev/sdb1", "/media/card", "/"},
      // No options after the source.
      {7, 0, "/mnt/x", "exfat", "/dev/loop0", "/mnt/x", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<MountEntry> mount = mount_of_device(MOUNTINFO, c.major, c.minor, c.path);
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->type, c.type);
    EXPECT_EQ(mount->source, c.source);
    EXPECT_EQ(mount->mount_point, c.mount_point);
    EXPECT_EQ(mount->root, c.root);
  }
  EXPECT_EQ(mount_of_device(MOUNTINFO, 8, 17, "")->options,
            "rw,codepage=850,iocharset=iso8859-1,shortname=mixed,errors=remount-ro");
  EXPECT_FALSE(mount_of_device(MOUNTINFO, 9, 9, "/"));
  EXPECT_FALSE(mount_of_device("garbage\n\n1 2 8:17 / /x\n", 8, 17, "/x"));
}

// This machine's own table knows the folder the test writes in.
TEST(MountTable, TheSystemsOwnTableKnowsAFolder) {
  testing::TempDir dir;
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  const std::optional<MountEntry> mount = mount_of(fd);
  ::close(fd);
#ifdef __linux__
  ASSERT_TRUE(mount);
  EXPECT_FALSE(mount->type.empty());
  EXPECT_EQ(std::filesystem::canonical(dir.path()).string().rfind(mount->mount_point, 0), 0u) << mount->mount_point;
#else
  EXPECT_FALSE(mount);
#endif
}

}  // namespace
}  // namespace quorbel
