/*
 * Maps the file system type that fstatfs reports for the descriptor to a source of 8.3 names; a
 * failed call counts as none.
 */
#include "platform/posix/short_name_source.h"

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#ifdef __APPLE__
#include <sys/mount.h>
#include <sys/param.h>

#include <cstring>
#endif

namespace quorbel {

#ifdef __linux__

// A FUSE FAT driver shows long names only.
ShortNameSource short_name_source(int fd) {
  struct statfs info;
  if (::fstatfs(fd, &info) != 0) return ShortNameSource::none;
  if (info.f_type == MSDOS_SUPER_MAGIC) return ShortNameSource::fat_driver;
  // FUSE file systems share this one magic number whatever they hold, so volume does not yet mean
  // FAT here.
  return info.f_type == FUSE_SUPER_MAGIC ? ShortNameSource::volume : ShortNameSource::none;
}

#elif defined(__APPLE__)

// macOS's msdos driver shows long names only.
ShortNameSource short_name_source(int fd) {
  struct statfs info;
  // The name is compared only after fstatfs has filled info.
  return ::fstatfs(fd, &info) == 0 && std::strcmp(info.f_fstypename, "msdos") == 0
             ? ShortNameSource::volume
             : ShortNameSource::none;
}

#else

ShortNameSource short_name_source(int) { return ShortNameSource::none; }

#endif

}  // namespace quorbel
