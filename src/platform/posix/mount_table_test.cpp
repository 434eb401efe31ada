// The mount of a device, read from the text of /proc/self/mountinfo.
#include "platform/posix/mount_table.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(MountTable, TheMountOfADevice) {
  // The lines differ in their optional fields: one, none, two. "\134" is 1 * 64 + 3 * 8 + 4 = 92,
  // a backslash, and 8:17 is listed twice so that the earlier line must win.
  const std::string_view mountinfo =
      "22 1 259:1 / / rw,relatime shared:1 - ext4 /dev/root rw\n"
      "46 28 0:41 / /media/my\\040card rw,nosuid,nodev,relatime - fuse.fusefat fusefat "
      "rw,user_id=0\n"
      "47 28 0:42 /sub /mnt/x rw shared:5 master:2 - fuse /home/me/card\\134a.img rw\n"
      "48 28 8:17 / /media/first rw - vfat /dev/sdb1 rw,codepage=437\n"
      "49 28 8:17 / /media/again rw - vfat /dev/sdb1 rw,codepage=850\n";
  const struct {
    unsigned major, minor;
    std::optional<MountEntry> mount;
  } cases[] = {
      {0, 41, MountEntry{"/", "/media/my card", "fuse.fusefat", "fusefat", "rw,user_id=0"}},
      {0, 42, MountEntry{"/sub", "/mnt/x", "fuse", "/home/me/card\\a.img", "rw"}},
      {8, 17, MountEntry{"/", "/media/first", "vfat", "/dev/sdb1", "rw,codepage=437"}},
      {8, 18, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << ":" << c.minor);
    const std::optional<MountEntry> found = mount_of_device(mountinfo, c.major, c.minor);
    // ASSERT leaves the test on a mismatch, so past the next line both optionals hold an entry and
    // can be dereferenced.
    ASSERT_EQ(found.has_value(), c.mount.has_value());
    if (!found) continue;
    EXPECT_EQ(found->root, c.mount->root);
    EXPECT_EQ(found->mount_point, c.mount->mount_point);
    EXPECT_EQ(found->type, c.mount->type);
    EXPECT_EQ(found->source, c.mount->source);
    EXPECT_EQ(found->options, c.mount->options);
  }
  // The last line does name 0:41 in its third field but has fewer than five fields, so it must be
  // skipped, as must the blank line, which splits into one empty field.
  EXPECT_FALSE(mount_of_device("garbage\n\n1 2 0:41\n", 0, 41));
}

}  // namespace
}  // namespace quorbel
