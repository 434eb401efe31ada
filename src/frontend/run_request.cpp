/*
 * Turns what a front end was given into a checked BuildRequest, and loads DAT files into one
 * DatNames. The checks run in order, folder, program folder, then lengths, and the first failure
 * is returned.
 */
#include "frontend/run_request.h"

#include <string>
#include <vector>

#include "frontend/folder_choice.h"
#include "list_builder/build_failure.h"

namespace quorbel {

Result<BuildRequest> make_build_request(std::string_view folder, std::string_view program_dir,
                                        const BuildOptions& options, FileSystem& fs) {
  const Result<std::string> subpath =
      choose_scan_folder(folder, program_dir, PathRules::native(), fs);
  if (!subpath) return subpath.status();
  std::vector<FoundEntry> entries;
  // The entries are not used: listing only proves that the folder can be read.
  if (const Status listed = fs.list_entries(program_dir, entries); !was_listed(listed))
    return folder_failure(std::string(program_dir), listed.os_error());
  BuildRequest request;
  // Assigns just the BuildOptions base; the paths are set separately below.
  static_cast<BuildOptions&>(request) = options;
  request.program_dir = program_dir;
  request.scan_subpath = *subpath;
  // A path of exactly the limit still fits.
  if (request.program_dir.size() > MAX_PROGRAM_DIR_BYTES)
    return Status(Fault::too_long, request.program_dir);
  if (request.scan_subpath.size() > MAX_SCAN_SUBPATH_BYTES)
    return Status(Fault::too_long, request.scan_subpath);
  return request;
}

Result<DatNames> load_dat_files(const std::vector<std::string>& dat_files, FileSystem& fs) {
  DatNames names;
  for (const std::string& dat : dat_files)
    if (Status added = add_dat_file(names, dat, fs); !added) return added;
  return names;
}

}  // namespace quorbel
