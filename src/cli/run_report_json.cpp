#include "cli/run_report_json.h"

#include "cli/json_writer.h"

namespace quorbel {

namespace {

// The builder's own codes of its results, as scripts know them from JSON's
// "result": 0 done, -1 folder not found or unreadable, -2 cancelled, -3 too
// many entries, -4 not written, -5 kept by a guard, -6 card busy. A fault
// that the builder does not give is -1.
struct BuilderCode {
  Fault fault;
  int code;
};
constexpr int BUILDER_CODE_FOLDER = -1;
constexpr BuilderCode BUILDER_CODES[] = {
    {Fault::none, 0},
    {Fault::not_found, BUILDER_CODE_FOLDER},
    {Fault::unreadable, BUILDER_CODE_FOLDER},
    {Fault::cancelled, -2},
    {Fault::too_many, -3},
    {Fault::not_written, -4},
    {Fault::refused, -5},
    {Fault::busy, -6},
};
int builder_code(const Status& status) {
  for (const BuilderCode& row : BUILDER_CODES)
    if (row.fault == status.fault()) return row.code;
  return BUILDER_CODE_FOLDER;
}

}  // namespace

void write_report_fields(JsonWriter& json, const BuildReport& report,
                         std::span<const std::string_view> names) {
  for (std::string_view name : names)
    for (const ReportField& field : REPORT_FIELDS)
      if (field.name == name) json.field(field.name, field.value(report));
}

void write_real_run(JsonWriter& json, const std::optional<RealRunStop>& real_run) {
  json.key("real_run");
  if (real_run)
    json.begin_object()
        .field("exit_code", real_run->exit_code)
        .field("error", real_run->error)
        .end_object();
  else
    json.null();
}

std::string run_report_json(int exit_code, const std::string& error,
                            const std::optional<Status>& result, const BuildReport& report,
                            std::span<const LogLine> log,
                            const std::optional<RealRunStop>& real_run) {
  JsonWriter json;
  begin_result_object(json, exit_code, error);
  json.key("result");
  if (result)
    json.number(builder_code(*result));
  else
    json.null();
  write_real_run(json, real_run);
  for (const ReportField& field : REPORT_FIELDS) json.field(field.name, field.value(report));
  json.key("log");
  write_log_lines(json, log);
  json.end_object();
  return json.text() + "\n";
}

}  // namespace quorbel
