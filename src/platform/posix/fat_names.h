// The true 8.3 names of a folder on a FAT mount, as the kernel's FAT driver
// keeps them beside the long names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorbel {

struct FatNames {
  std::string name;        // as readdir spells it: the long name, or the 8.3 name when there is none
  std::string short_name;  // the 8.3 name when the entry has a long name too, else empty
};

// Whether the open folder lives on a FAT file system.
bool is_fat_folder(int folder_fd);

// Every entry of the open folder ("." and ".." left out), read from its
// current position; nothing when the driver refuses the first read.
std::optional<std::vector<FatNames>> read_fat_names(int folder_fd);

}  // namespace quorbel
