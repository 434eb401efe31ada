// The one JSON object of a list run, also for a run that never started.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/log_lines.h"
#include "build/build_request.h"

namespace quorbel {

// What a preview found that would stop the same run for real.
struct RealRunStop {
  int exit_code = 0;
  std::string error;
};

// {"exit_code", "error" (null when empty), "result" (the builder's code, null
// when no run started), "real_run" (null, or for a preview that a real run
// would end in failure, {"exit_code", "error"} as that run would give them),
// the eleven report fields, "log": [{kind, path, reason, text}]} and a newline.
std::string run_report_json(int exit_code, const std::string& error, std::optional<int> result,
                            const BuildReport& report, std::span<const LogLine> log,
                            const std::optional<RealRunStop>& real_run = std::nullopt);

}  // namespace quorbel
