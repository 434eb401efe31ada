// The system's table of mounts (Linux: /proc/self/mountinfo), which tells
// what a folder lies on: the file system, what it is mounted from, and the
// options its driver was given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

struct MountEntry {
  std::string type;         // "vfat", "exfat", "ext4", "fuse.fusefat", ...
  std::string source;       // the device or image ("/dev/sdb1"), as the table gives it
  std::string mount_point;  // where it is mounted
  std::string root;         // the folder of the file system that is mounted there ("/" for all of it)
  std::string options;      // the driver's own options ("rw,codepage=437,iocharset=ascii")
};

// The mount of the device major:minor in the text of a mountinfo table. When
// the device is mounted more than once, the mount whose mount point holds
// `path` (the deepest such one); the first of them when none does.
std::optional<MountEntry> mount_of_device(std::string_view mountinfo, unsigned major, unsigned minor,
                                          std::string_view path = {});

// The mount of the open descriptor, from this system's own table; nothing
// where the system keeps none.
std::optional<MountEntry> mount_of(int fd);

// The options of a mount one by one ("codepage=437", "utf8").
std::vector<std::string_view> option_list(std::string_view options);

}  // namespace quorbel
