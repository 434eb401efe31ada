// Where the 8.3 names of an open folder's entries come from, by the file
// system that holds it.
#pragma once

namespace quorbel {

enum class ShortNameSource {
  none,        // the system keeps no 8.3 names
  fat_driver,  // the kernel's FAT driver gives them beside the long names
  volume,      // the system may show a FAT volume without them: read from the volume
};

// One statfs of the open folder (or file).
ShortNameSource short_name_source(int fd);

}  // namespace quorbel
