// The system's table of mounts: which file system a folder lies on, where it
// is mounted and what it was mounted from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

struct MountEntry {
  std::string root;  // the folder of the file system that is mounted ("/" for all of it)
  std::string mount_point;
  std::string type;     // "vfat", "fuse.fusefat", "fuseblk", ...
  std::string source;   // the device or image, or the driver's own word for it
  std::string options;  // the driver's options ("rw,codepage=437,...")
};

// The parts of text between separators, empty ones kept.
std::vector<std::string_view> split_text(std::string_view text, char separator);

// The first mount of the device major:minor in the text of
// /proc/self/mountinfo (its "\040"-style escapes undone), or nothing.
std::optional<MountEntry> mount_of_device(std::string_view mountinfo, unsigned major,
                                          unsigned minor);

// The user that a FUSE mount belongs to (its "user_id=" option), or nothing.
std::optional<unsigned> fuse_mount_owner(const MountEntry& mount);

// The whole of /proc/self/mountinfo; empty where there is none.
std::string read_mountinfo();

}  // namespace quorbel
