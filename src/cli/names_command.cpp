#include "cli/names_command.h"

#include <string>
#include <vector>

#include "cli/console_text.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/logged_line.h"
#include "cli/run_command.h"
#include "common/text_encoding.h"
#include "generate/program_files.h"
#include "names/names_export.h"
#include "names/names_import.h"
#include "names/root_list.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

int exit_code_of_import(int result) {
  switch (result) {
    case NAMES_NO_LIST: return EXIT_LIST_NOT_FOUND;
    case NAMES_BAD_INPUT: return EXIT_BAD_NAMES_FILE;
    default: return exit_code_for(result);
  }
}

// The closing line: what became of the files.
std::string outcome_line(int result, const NamesImportReport& report, bool preview) {
  if (result != BUILD_OK) return {};
  if (report.changed == 0) return "No name changed - nothing written.";
  if (preview) return "Preview - nothing written.";
  return std::string(LIST_FILE_NAME) + " written.";
}

// Why the import stopped, or nothing.
std::string failure_of(int result, const NamesImportReport& report, const std::string& file,
                       const std::vector<LoggedLine>& log) {
  switch (result) {
    case BUILD_OK: return {};
    case NAMES_NO_LIST: return report.problem;
    case NAMES_BAD_INPUT:
      return file + ": " + plural(static_cast<int>(report.errors.size()), "row", "rows") +
             " in error - nothing written";
    default: {
      const std::string message = log.empty() ? std::string() : failure_message(log.back());
      return message.empty() ? std::string("the list could not be written") : message;
    }
  }
}

void write_import_text(std::FILE* out, std::FILE* err, int result, const NamesImportReport& report,
                       const std::string& file, const std::vector<LoggedLine>& log, bool preview) {
  if (result == NAMES_BAD_INPUT) {
    for (const CsvRowNote& e : report.errors)
      write_error(err, file + ", line " + std::to_string(e.line) + ": " + e.text);
  }
  const std::string failure = failure_of(result, report, file, log);
  if (result == NAMES_NO_LIST || result == NAMES_BAD_INPUT) {
    write_error(err, failure);
    return;
  }
  std::string text;
  for (const NameChange& c : report.changes)
    text += "changed: " + c.path + ": \"" + c.old_name + "\" -> \"" + c.new_name + "\"\n";
  for (const CsvRowNote& u : report.unknown)
    text += "not in the list (line " + std::to_string(u.line) + "): " + u.text + "\n";
  for (const LoggedLine& line : log) text += line.text + "\n";
  text += plural(report.changed, "name", "names") + " changed, " +
          std::to_string(report.unchanged) + " unchanged, " +
          plural(static_cast<int>(report.unknown.size()), "row", "rows") + " not in the list, " +
          plural(static_cast<int>(report.errors.size()), "row", "rows") + " in error.\n";
  const BuildReport& list = report.list;
  if (list.fav_written || (preview && list.fav_kept + list.fav_removed > 0))
    text += "Favourites: " + std::to_string(list.fav_kept) + " kept, " +
            std::to_string(list.fav_removed) + " removed.\n";
  const std::string outcome = outcome_line(result, report, preview);
  if (!outcome.empty()) text += outcome + "\n";
  write_text(out, text);
  if (!failure.empty()) write_error(err, failure);
}

void write_import_json(std::FILE* out, int exit_code, const std::string& failure,
                       const NamesImportReport& report, const std::vector<LoggedLine>& log,
                       bool preview) {
  JsonWriter json;
  json.begin_object().field("exit_code", exit_code).key("error");
  if (failure.empty())
    json.null();
  else
    json.string(failure);
  json.field("preview", preview)
      .field("changed", report.changed)
      .field("unchanged", report.unchanged)
      .key("changes")
      .begin_array();
  for (const NameChange& c : report.changes)
    json.begin_object()
        .field("path", c.path)
        .field("old_name", c.old_name)
        .field("new_name", c.new_name)
        .end_object();
  json.end_array().key("not_in_list").begin_array();
  for (const CsvRowNote& u : report.unknown)
    json.begin_object().field("line", u.line).field("path", u.text).end_object();
  json.end_array().key("errors").begin_array();
  for (const CsvRowNote& e : report.errors)
    json.begin_object().field("line", e.line).field("message", e.text).end_object();
  const BuildReport& list = report.list;
  json.end_array()
      .field("list_entries", list.list_entries)
      .field("warning_count", list.warning_count)
      .field("list_written", list.list_written)
      .field("fav_written", list.fav_written)
      .field("fav_kept", list.fav_kept)
      .field("fav_removed", list.fav_removed)
      .key("log");
  write_logged_lines(json, log);
  json.end_object();
  write_text(out, json.text() + "\n");
}

}  // namespace

int export_names_command(const CliOptions& options, std::FILE* out, std::FILE* err,
                         FileSystem& fs) {
  const RootList list = read_root_list(wide_to_utf8(launcher_root(options)), fs);
  if (!list.problem.empty()) {
    write_error(err, list.problem);
    return EXIT_LIST_NOT_FOUND;
  }
  const std::string csv = names_csv(list.entries);
  if (options.output_file.empty()) {
    write_text(out, csv);
    return EXIT_DONE;
  }
  // As safely as the list itself: an edited CSV overwritten by mistake is
  // still there as ".bak".
  const std::string path = wide_to_utf8(make_absolute(options.output_file));
  SafeWriteFailure failure;
  if (!write_file_safely(path.c_str(), reinterpret_cast<const std::uint8_t*>(csv.data()),
                         csv.size(), fs, &failure)) {
    write_error(err, with_os_reason("cannot write " + failure.file, failure.error));
    return EXIT_OUTPUT_FAILED;
  }
  write_text(out, plural(static_cast<int>(list.entries.count()), "ROM", "ROMs") + " written to " +
                      wide_to_utf8(options.output_file) + ".\n");
  return EXIT_DONE;
}

int import_names_command(const CliOptions& options, std::FILE* out, std::FILE* err,
                         FileSystem& fs) {
  const std::string file = wide_to_utf8(options.names_file);
  OsError error = 0;
  const ByteBuffer csv = read_whole_file(make_absolute(options.names_file), fs, &error);
  if (!csv) {
    const std::string failure = with_os_reason("cannot read " + file, error);
    write_error(err, failure);
    if (options.json) write_import_json(out, EXIT_USAGE, failure, {}, {}, options.preview);
    return EXIT_USAGE;
  }
  NamesImportOptions import;
  import.short_initial = options.short_initial;
  import.preview = options.preview;
  // The lines that the list's layout logs (warnings, write failures), in UTF-8.
  std::vector<LoggedLine> log;
  NamesImportReport report;
  const int result = import_names(
      wide_to_utf8(launcher_root(options)),
      std::string_view(reinterpret_cast<const char*>(csv.data()), csv.size()), import,
      [&log](const LogLine& line) { log.push_back(logged_line(line)); }, report, fs);

  const int exit_code = exit_code_of_import(result);
  if (options.json) {
    const std::string failure = failure_of(result, report, file, log);
    if (!failure.empty()) write_error(err, failure);
    write_import_json(out, exit_code, failure, report, log, options.preview);
  } else {
    write_import_text(out, err, result, report, file, log, options.preview);
  }
  return exit_code;
}

}  // namespace quorbel
