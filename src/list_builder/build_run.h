// The one entry of the list builder: a request in, a new list and favourites
// file out.
#pragma once

#include "common/log.h"
#include "common/status.h"
#include "list_builder/build_request.h"
#include "platform/file_system.h"
#include "scan/rom_scan.h"

namespace quorbel {

// The request's two options that the scan takes.
ScanOptions scan_options(const BuildRequest& request);

// Zeroes and fills report; done, or why the run failed, logged before the
// return: not_found (a folder of scan_subpath, or one without an 8.3 name),
// unreadable (a folder on the way that may not be read), cancelled, or a
// failure of merge_and_write. Its message is failure_text's. Both callbacks may be empty and are
// called only from inside the call; progress may be null, else the scan keeps it up to date for the
// cancel check to show.
Status build_rom_list(const BuildRequest& request, BuildReport& report, const LogSink& log,
                      const CancelCheck& cancel_check, FileSystem& fs,
                      ScanProgress* progress = nullptr);

}  // namespace quorbel
