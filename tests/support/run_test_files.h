// For the tests of a whole run: the log collector, the report's counters by name, and
// the launcher files laid out by hand.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "build/build_request.h"
#include "platform/file_system.h"
#include "support/collected_log.h"
#include "support/launcher_files.h"

namespace quorbel::testing {

// The report's counters by name, so that a row says which is which and a
// mismatch shows every one.
struct ReportCounts {
  int roms_found = 0;
  int list_entries = 0;
  int new_count = 0;
  int removed_count = 0;
  int kept_count = 0;
  int rejected_count = 0;
  int fav_kept = 0;
  int fav_removed = 0;
  int list_written = 0;
  int fav_written = 0;
  int warning_count = 0;
  int unchecked_count = 0;
  int dat_named = 0;

  friend bool operator==(const ReportCounts&, const ReportCounts&) = default;
};

inline ReportCounts counts(const BuildReport& r) {
  return {r.roms_found,   r.list_entries, r.new_count,     r.removed_count, r.kept_count,
          r.rejected_count, r.fav_kept,   r.fav_removed,   r.list_written,  r.fav_written,
          r.warning_count, r.unchecked_count, r.dat_named};
}

inline void PrintTo(const ReportCounts& c, std::ostream* os) {
  *os << "{roms_found " << c.roms_found << ", list_entries " << c.list_entries << ", new_count "
      << c.new_count << ", removed_count " << c.removed_count << ", kept_count " << c.kept_count
      << ", rejected_count " << c.rejected_count << ", fav_kept " << c.fav_kept << ", fav_removed "
      << c.fav_removed << ", list_written " << c.list_written << ", fav_written " << c.fav_written
      << ", warning_count " << c.warning_count << ", unchecked_count " << c.unchecked_count
      << ", dat_named " << c.dat_named << "}";
}

// A path that the test spells with "/", with the platform's separator.
inline std::string native(std::string path) {
  to_native_separators(path);
  return path;
}

}  // namespace quorbel::testing
