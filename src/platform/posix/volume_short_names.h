// The 8.3 names of a folder on a FAT volume whose system shows only its long
// names (a FUSE FAT driver on Linux, msdos on macOS), read from the device or
// image that the mount table names for it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fat_volume.h"
#include "platform/file_system.h"

namespace quorbel {

// Finds a folder's entries by the names the system shows for them: the long
// name, or where there is none the short name in either case, as its bytes
// or as the code page's characters.
class ShownNames {
 public:
  explicit ShownNames(const std::vector<FatFolderEntry>& entries);
  // The entry of that name, or null when none or more than one.
  const FatFolderEntry* find(std::string_view shown) const;

 private:
  const std::vector<FatFolderEntry>& entries_;
  std::unordered_map<std::string, int> by_long_name_;  // -1: more than one
  std::unordered_map<std::string, int> by_short_name_;
};

// One folder of such a volume, read once; its sub-folders share the volume.
struct VolumeFolder {
  std::shared_ptr<FatVolume> volume;
  std::vector<FatFolderEntry> entries;
};

// Whether a folder lies on such a volume, and what reading it gave.
struct VolumeFolderLookup {
  bool on_such_volume = false;
  std::shared_ptr<VolumeFolder> folder;  // null when it could not be read
  std::string source;                    // the device or image (UTF-8), or the mount table's word for it
  OsError error = 0;                     // why it could not be opened, when it could not
};

// Whether the open folder's system may show a FAT volume without its 8.3
// names: a FUSE file system on Linux, msdos on macOS. One statfs.
bool may_hide_short_names(int folder_fd);

// The volume under the open folder and the folder's entries on it.
VolumeFolderLookup volume_folder_of(int folder_fd);

// The sub-folder of that shown name, read from the same volume; null when
// it is no folder there or cannot be read.
std::shared_ptr<VolumeFolder> volume_subfolder(const VolumeFolder& parent, std::string_view shown);

// The 8.3 names of listed entries from the folder's entries on the volume;
// an entry not found there gets an 8.3 name that cannot be told.
void add_volume_short_names(const VolumeFolder* folder, std::vector<FoundEntry>& entries, std::size_t from);

// The image that a FUSE driver serves at mount_point, from its command line
// and the files and devices it holds open (absolute paths): the last
// argument before the mount point's that names one of those files, as it is
// or relative to a folder (the driver may have changed its own working
// folder since). Empty when none: the arguments are another program's.
std::string image_of_fuse_command(const std::vector<std::string>& arguments, const std::string& mount_point,
                                  const std::vector<std::string>& open_files);

}  // namespace quorbel
