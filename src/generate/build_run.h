// The one entry of the list builder: a request in, a new list and favourites
// file out.
#pragma once

#include "common/log.h"
#include "generate/build_request.h"
#include "platform/file_system.h"
#include "scan/rom_scan.h"

namespace quorbel {

// The request's two options that the scan takes.
ScanOptions scan_options(const BuildRequest& request);

// Zeroes and fills report; returns BUILD_OK or one of the BUILD_* failures,
// each logged before the return. Both callbacks may be null; so may progress,
// which the scan keeps up to date for the cancel check to show.
int build_rom_list(const BuildRequest& request, BuildReport& report, LogCallback log_callback,
                   CancelCheck cancel_check, int user, FileSystem& fs = os_file_system(),
                   ScanProgress* progress = nullptr);

}  // namespace quorbel
