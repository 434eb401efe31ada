// Whether a file system keeps its metadata in a journal, which decides how a
// write is made durable: on one that does, fsync of the file and of its
// folder; on any other (FAT above all), the whole volume written out too.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorbel {

// The file system of that statfs type (Linux's f_type) and mount-table name
// ("ext4"): ext4, ext3, xfs and btrfs journal theirs. ext2 shares its type
// with ext3 and ext4 and journals nothing: only the mount's name tells it.
bool journals_metadata(std::int64_t fs_type, std::string_view mounted_as);

// The same for the volume of the open folder; false where the system does
// not tell.
bool journals_metadata(int folder_fd);

}  // namespace quorbel
