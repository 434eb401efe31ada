// The request of one run, from the folder a front end was given and its
// options: the one way both programs fill a BuildRequest.
#pragma once

#include <string_view>

#include "build/build_request.h"
#include "platform/file_system.h"

namespace quorbel {

// The window's six option boxes, in their order, and its box for tidy names;
// the defaults are the window's: every one of the six checked but Preview,
// names not tidied.
struct RunOptions {
  bool subfolders = true;
  bool check_signature = true;
  bool short_initial = true;
  bool update_list = true;
  bool update_favourites = true;
  bool preview = false;
  bool tidy_names = false;
  unsigned keep_tags = 0;  // KEEP_* of the tag classes that tidy names keep
};

enum class RequestVerdict {
  ok,
  folder_not_found,  // nothing there, or a file
  outside,           // not inside the program folder
  path_too_long,     // a path does not fit its field of the request
};

// Checks folder as choose_scan_folder does, with this platform's path rules,
// and fills request with both paths and the options. Unless the verdict is
// ok, the request is left as it was.
RequestVerdict make_build_request(std::u16string_view folder, std::u16string_view program_dir,
                                  const RunOptions& options, FileSystem& fs,
                                  BuildRequest& request);

}  // namespace quorbel
