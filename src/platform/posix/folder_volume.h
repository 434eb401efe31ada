// What an open folder lies on, and whether the listing can give its 8.3
// names: from the mount table on Linux, from statfs on macOS and the BSDs.
#pragma once

#include <optional>

#include "platform/file_system.h"
#include "platform/posix/mount_table.h"

namespace quorbel {

// The volume of a Linux mount as the table describes it.
FolderVolume volume_of_mount(const MountEntry& mount);

// The volume of the open folder; nothing when the system does not say.
std::optional<FolderVolume> folder_volume_of(int folder_fd);

}  // namespace quorbel
