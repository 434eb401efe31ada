// The one JSON object of a list run, also for a run that never started.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "generate/build_request.h"
#include "common/log.h"

namespace quorbel {

// One log line of the run, in UTF-8.
struct LoggedLine {
  LogKind kind = LogKind::warning;
  std::string text;
  std::string path;    // empty: the member is left out
  std::string reason;  // empty: the member is left out
};

// {"exit_code", "error" (null when empty), "result" (the builder's code, null
// when no run started), the eleven report fields, "log": [{kind, path, reason,
// text}]} and a newline.
std::string run_report_json(int exit_code, const std::string& error, std::optional<int> result,
                            const BuildReport& report, std::span<const LoggedLine> log);

}  // namespace quorbel
