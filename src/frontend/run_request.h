// The request of one run, from the folder a front end was given and its
// options: the one way both programs fill a BuildRequest.
#pragma once

#include <string_view>

#include "list_builder/build_request.h"
#include "common/status.h"
#include "platform/file_system.h"

namespace quorbel {

// Checks folder as choose_scan_folder does, with this platform's path rules,
// and that the program folder can be read (where the old list is found and
// the new one written): else folder_failure of that folder and the system's
// reason. Makes the request of both paths and the options. A path longer
// than its limit (MAX_PROGRAM_DIR_BYTES, MAX_SCAN_SUBPATH_BYTES) would have
// to be cut, and a cut path names another folder: too_long, with that path.
Result<BuildRequest> make_build_request(std::string_view folder,
                                        std::string_view program_dir,
                                        const BuildOptions& options, FileSystem& fs);

}  // namespace quorbel
