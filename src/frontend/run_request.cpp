#include "frontend/run_request.h"

#include <string>

#include "frontend/folder_choice.h"
#include "frontend/request_paths.h"

namespace quorbel {

RequestVerdict make_build_request(std::u16string_view folder, std::u16string_view program_dir,
                                  const RunOptions& options, FileSystem& fs,
                                  BuildRequest& request) {
  std::u16string subpath;
  switch (choose_scan_folder(folder, program_dir, PathRules::native(), fs, subpath)) {
    case FolderVerdict::not_found:
      return RequestVerdict::folder_not_found;
    case FolderVerdict::outside:
      return RequestVerdict::outside;
    case FolderVerdict::ok:
      break;
  }
  BuildRequest filled;
  if (!set_request_paths(filled, program_dir, subpath)) return RequestVerdict::path_too_long;
  filled.opt_subfolders = options.subfolders;
  filled.opt_check_signature = options.check_signature;
  filled.opt_short_initial = options.short_initial;
  filled.opt_update_list = options.update_list;
  filled.opt_update_favourites = options.update_favourites;
  filled.opt_preview = options.preview;
  filled.opt_tidy_names = options.tidy_names;
  filled.tidy_keep_tags = options.keep_tags;
  request = filled;
  return RequestVerdict::ok;
}

}  // namespace quorbel
