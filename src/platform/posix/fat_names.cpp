#include "platform/posix/fat_names.h"

#include <cstring>

#ifdef __linux__
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

namespace quorbel {

#ifdef __linux__

bool is_fat_folder(int folder_fd) {
  struct statfs info;
  return fstatfs(folder_fd, &info) == 0 && info.f_type == MSDOS_SUPER_MAGIC;
}

namespace {

std::string name_of(const __fat_dirent& entry) {
  return std::string(entry.d_name, strnlen(entry.d_name, sizeof entry.d_name));
}

}  // namespace

std::optional<std::vector<FatNames>> read_fat_names(int folder_fd) {
  std::vector<FatNames> names;
  for (bool first = true;; first = false) {
    // The short name comes in the first record, the long one in the second
    // (empty when the entry has no long-name record).
    __fat_dirent both[2] = {};
    const int result = ioctl(folder_fd, VFAT_IOCTL_READDIR_BOTH, both);
    if (result < 0 && first) return std::nullopt;
    // An error after the first entry ends the listing, as on Windows.
    if (result <= 0 || both[0].d_reclen == 0) break;
    FatNames entry;
    entry.short_name = name_of(both[0]);
    entry.name = name_of(both[1]);
    if (entry.name.empty()) entry.name.swap(entry.short_name);
    if (entry.name == "." || entry.name == "..") continue;
    names.push_back(std::move(entry));
  }
  return names;
}

#else

bool is_fat_folder(int) { return false; }
std::optional<std::vector<FatNames>> read_fat_names(int) { return std::nullopt; }

#endif

}  // namespace quorbel
