#include "cli/run_report_json.h"

#include "cli/json_writer.h"

namespace quorbel {

std::string run_report_json(int exit_code, const std::string& error, std::optional<int> result,
                            const BuildReport& report, std::span<const LogLine> log,
                            const std::optional<RealRunStop>& real_run) {
  JsonWriter json;
  json.begin_object().field("exit_code", exit_code).key("error");
  if (error.empty())
    json.null();
  else
    json.string(error);
  json.key("result");
  if (result)
    json.number(*result);
  else
    json.null();
  json.key("real_run");
  if (real_run)
    json.begin_object()
        .field("exit_code", real_run->exit_code)
        .field("error", real_run->error)
        .end_object();
  else
    json.null();
  json.field("roms_found", report.roms_found)
      .field("list_entries", report.list_entries)
      .field("new_count", report.new_count)
      .field("removed_count", report.removed_count)
      .field("kept_count", report.kept_count)
      .field("rejected_count", report.rejected_count)
      .field("fav_kept", report.fav_kept)
      .field("fav_removed", report.fav_removed)
      .field("list_written", report.list_written)
      .field("fav_written", report.fav_written)
      .field("warning_count", report.warning_count)
      .field("unchecked_count", report.unchecked_count)
      .key("log");
  write_log_lines(json, log);
  json.end_object();
  return json.text() + "\n";
}

}  // namespace quorbel
