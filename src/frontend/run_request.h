// The request of one run, from the folder a front end was given and its
// options: the one way both programs fill a BuildRequest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "dat/dat_names.h"
#include "list_builder/build_request.h"
#include "platform/file_system.h"

namespace quorbel {

// Checks folder as choose_scan_folder does, with this platform's path rules,
// and that the program folder can be read (where the old list is found and
// the new one written): else folder_failure of that folder and the system's
// reason. Makes the request of both paths and the options. A path longer
// than its limit (MAX_PROGRAM_DIR_BYTES, MAX_SCAN_SUBPATH_BYTES) would have
// to be cut, and a cut path names another folder: too_long, with that path.
Result<BuildRequest> make_build_request(std::string_view folder, std::string_view program_dir,
                                        const BuildOptions& options, FileSystem& fs);

// The games of the DAT files, in their order, that a run names its new
// images after (the request's dat_names); or the refusal of the first that
// cannot be used (dat_file_problem says it).
Result<DatNames> load_dat_files(const std::vector<std::string>& dat_files, FileSystem& fs);

}  // namespace quorbel
