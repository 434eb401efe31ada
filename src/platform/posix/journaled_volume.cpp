#include "platform/posix/journaled_volume.h"

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include "platform/posix/folder_volume.h"

namespace quorbel {

#ifdef __linux__

bool journals_metadata(std::int64_t fs_type, std::string_view mounted_as) {
  switch (fs_type) {
    case EXT4_SUPER_MAGIC:  // also ext2's and ext3's
      return mounted_as == "ext4" || mounted_as == "ext3";
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

bool journals_metadata(int folder_fd) {
  struct statfs info;
  if (::fstatfs(folder_fd, &info) != 0) return false;
  const auto fs_type = static_cast<std::int64_t>(info.f_type);
  // Only the shared type asks the mount table.
  if (fs_type != EXT4_SUPER_MAGIC) return journals_metadata(fs_type, {});
  const std::optional<FolderVolume> volume = folder_volume_of(folder_fd);
  return volume && journals_metadata(fs_type, volume->file_system);
}

#else

// Elsewhere a folder's fsync is all that is done.
bool journals_metadata(std::int64_t, std::string_view) { return false; }
bool journals_metadata(int) { return false; }

#endif

}  // namespace quorbel
