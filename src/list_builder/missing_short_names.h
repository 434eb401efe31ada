// Why a scan found images without an 8.3 name: the folder lies on a file
// system that gives none (a copy of the card on another disk, exFAT, a FAT
// driver that shows long names only). Said once, with what to do.
#pragma once

#include <string_view>

#include "common/log.h"
#include "platform/file_system.h"

namespace quorbel {

struct UnnamedCount {
  int images = 0;
  int folders = 0;
  int total() const { return images + folders; }
};

// When the scan left images or folders without an 8.3 name and the scanned
// folder lies on a file system that gives no 8.3 names, logs it once; those
// left out so (none when the file system is not the reason, or not known).
UnnamedCount explain_missing_short_names(FileSystem& fs, std::string_view folder,
                                         std::string_view long_prefix, const UnnamedCount& unnamed,
                                         const LogSink& sink);

}  // namespace quorbel
