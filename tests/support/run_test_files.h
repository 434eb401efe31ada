// For the tests of a whole run: the log collector, the report as a row, and
// the launcher files laid out by hand.
#pragma once

#include <string>
#include <vector>

#include "build/build_request.h"
#include "platform/file_system.h"
#include "support/collected_log.h"
#include "support/launcher_files.h"

namespace quorbel::testing {

// The report as a row, so that a mismatch shows every field.
inline std::vector<int> fields(const BuildReport& r) {
  return {r.roms_found,   r.list_entries,   r.new_count, r.removed_count,
          r.kept_count,   r.rejected_count, r.fav_kept,  r.fav_removed,
          r.list_written, r.fav_written,    r.warning_count};
}

// A path that the test spells with "/", with the platform's separator.
inline std::string native(std::string path) {
  to_native_separators(path);
  return path;
}

}  // namespace quorbel::testing
