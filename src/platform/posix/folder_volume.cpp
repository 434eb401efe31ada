#include "platform/posix/folder_volume.h"

#include <sys/stat.h>

#include <string_view>

#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
#include <sys/mount.h>
#include <sys/param.h>
#define QUORBEL_STATFS_NAMES 1
#endif

namespace quorbel {

namespace {

// FUSE mounts are typed "fuse.NAME" (or "fuseblk.NAME"), NAME being the
// driver's; these are the drivers of FAT volumes.
bool is_fuse_fat(std::string_view type) {
  const std::size_t dot = type.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view kind = type.substr(0, dot), driver = type.substr(dot + 1);
  if (kind != "fuse" && kind != "fuseblk") return false;
  return driver == "fusefat" || driver == "fatfs" || driver == "vfat" || driver == "msdos" ||
         driver == "fat";
}

}  // namespace

FolderVolume volume_of_mount(const MountEntry& mount) {
  FolderVolume volume;
  volume.file_system = mount.type;
  volume.source = mount.source;
  volume.mount_point = mount.mount_point;
  volume.mounted_root = mount.root;
  // The kernel's own FAT drivers give every entry's 8.3 name (vfat through
  // its ioctl; msdos keeps nothing else).
  volume.gives_short_names = mount.type == "vfat" || mount.type == "msdos";
  volume.fat = volume.gives_short_names || is_fuse_fat(mount.type);
  return volume;
}

#if defined(__linux__)

std::optional<FolderVolume> folder_volume_of(int folder_fd) {
  struct stat info;
  if (::fstat(folder_fd, &info) != 0) return std::nullopt;
  const std::optional<MountEntry> mount =
      mount_of_device(read_mountinfo(), major(info.st_dev), minor(info.st_dev));
  if (!mount) return std::nullopt;
  return volume_of_mount(*mount);
}

#elif defined(QUORBEL_STATFS_NAMES)

// macOS's msdos driver shows long names only; its readdir gives no 8.3 name.
std::optional<FolderVolume> folder_volume_of(int folder_fd) {
  struct statfs info;
  if (::fstatfs(folder_fd, &info) != 0) return std::nullopt;
  FolderVolume volume;
  volume.file_system = info.f_fstypename;
  volume.source = info.f_mntfromname;
  volume.mount_point = info.f_mntonname;
  volume.mounted_root = "/";
  volume.fat = volume.file_system == "msdos" || volume.file_system == "msdosfs";
  return volume;
}

#else

std::optional<FolderVolume> folder_volume_of(int) { return std::nullopt; }

#endif

}  // namespace quorbel
