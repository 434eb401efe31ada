// The one JSON object of a list run, also for a run that never started.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/json_writer.h"
#include "cli/log_lines.h"
#include "list_builder/build_request.h"
#include "common/status.h"

namespace quorbel {

// The figures of a report under their JSON names, in the order of a run's
// object: the counts, and the two files written as 1 or 0, numbers as the
// counts are.
struct ReportField {
  std::string_view name;
  int BuildReport::*count = nullptr;
  bool BuildReport::*written = nullptr;  // when count is null

  int value(const BuildReport& report) const {
    return count != nullptr ? report.*count : (report.*written ? 1 : 0);
  }
};
inline constexpr ReportField REPORT_FIELDS[] = {
    {"roms_found", &BuildReport::roms_found},
    {"list_entries", &BuildReport::list_entries},
    {"new_count", &BuildReport::new_count},
    {"removed_count", &BuildReport::removed_count},
    {"kept_count", &BuildReport::kept_count},
    {"rejected_count", &BuildReport::rejected_count},
    {"fav_kept", &BuildReport::fav_kept},
    {"fav_removed", &BuildReport::fav_removed},
    {"list_written", nullptr, &BuildReport::list_written},
    {"fav_written", nullptr, &BuildReport::fav_written},
    {"warning_count", &BuildReport::warning_count},
    {"unchecked_count", &BuildReport::unchecked_count},
    {"dat_named", &BuildReport::dat_named},
    {"followed_count", &BuildReport::followed_count},
};

// The figures of those names, in their order, as members of the object
// being written.
void write_report_fields(JsonWriter& json, const BuildReport& report,
                         std::span<const std::string_view> names);

// What a preview found that would stop the same run for real.
struct RealRunStop {
  int exit_code = 0;
  std::string error;
};

// "real_run": null, or {"exit_code", "error"}, as a member of the object
// being written.
void write_real_run(JsonWriter& json, const std::optional<RealRunStop>& real_run);

// {"exit_code", "error" (null when empty), "result" (builder_code of its
// status; null when no run started), "real_run" (null, or for a preview that a real run
// would end in failure, {"exit_code", "error"} as that run would give them),
// the eleven report fields, "log": [{kind, path, reason, text}]} and a newline.
std::string run_report_json(int exit_code, const std::string& error,
                            const std::optional<Status>& result, const BuildReport& report,
                            std::span<const LogLine> log,
                            const std::optional<RealRunStop>& real_run = std::nullopt);

}  // namespace quorbel
