// For the tests of a whole run: the log collector, the report's counters by name, and
// the launcher files laid out by hand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/line_record_format.h"
#include "list_builder/build_request.h"
#include "platform/file_system.h"
#include "support/collected_log.h"
#include "support/launcher_files.h"

namespace quorbel::testing {

// The report's counters by name, so that a mismatch shows which is which;
// the expected report is given by name too (designated initialisers).
inline std::string counts(const BuildReport& r) {
  const std::pair<const char*, int> named[] = {
      {"roms_found", r.roms_found},       {"list_entries", r.list_entries},
      {"new_count", r.new_count},         {"removed_count", r.removed_count},
      {"kept_count", r.kept_count},       {"rejected_count", r.rejected_count},
      {"fav_kept", r.fav_kept},           {"fav_removed", r.fav_removed},
      {"list_written", r.list_written},   {"fav_written", r.fav_written},
      {"warning_count", r.warning_count}, {"unchecked_count", r.unchecked_count},
      {"dat_named", r.dat_named},         {"followed_count", r.followed_count}};
  std::string text;
  for (const auto& [name, value] : named)
    text += (text.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(value);
  return text;
}

// A line of the record beside the list for a file of `kib` KiB whose long
// name and last change no test looks at.
inline LineRecord record_line(std::string path, std::string name, int kib, NameOrigin origin,
                              std::string dat = {}) {
  return LineRecord{std::move(path),
                    std::move(name),
                    "x.rom",
                    static_cast<std::uint64_t>(kib) * 1024,
                    0,
                    origin,
                    0,
                    std::move(dat)};
}

// A path that the test spells with "/", with the platform's separator.
inline std::string native(std::string path) {
  to_native_separators(path);
  return path;
}

}  // namespace quorbel::testing
