#include "cli/names_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/console_text.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/log_lines.h"
#include "cli/run_command.h"
#include "cli/run_report_json.h"
#include "common/text_encoding.h"
#include "build/build_failure.h"
#include "build/program_files.h"
#include "names/line_files.h"
#include "names/names_export.h"
#include "names/names_import.h"
#include "names/names_tidy.h"
#include "names/launcher_list.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

// The closing lines: the favourites, then what became of the files.
std::string closing_text(const Status& result, int changed, const BuildReport& list,
                         bool preview) {
  std::string text;
  if (list.fav_written || (preview && list.fav_kept + list.fav_removed > 0))
    text += "Favourites: " + std::to_string(list.fav_kept) + " kept, " +
            std::to_string(list.fav_removed) + " removed.\n";
  if (!result) return text;
  if (changed == 0) return text + "No name changed - nothing written.\n";
  if (preview) return text + "Preview - nothing written.\n";
  return text + LIST_FILE_NAME + " written.\n";
}

// Why a names command found no list to work on (read_launcher_list), or could
// not write it back; empty when it did not fail.
std::string list_failure(const Status& status) {
  const std::string& path = status.path();
  switch (status.fault()) {
    case Fault::none: return {};
    case Fault::not_found: return "no " + std::string(LIST_FILE_NAME) + " in " + path;
    case Fault::unreadable:
      if (is_kept_by_guard(status)) return failure_text(status) + "; --force writes anyway";
      return with_os_reason("cannot read " + path, status.os_error());
    case Fault::damaged: return path + ": not a list file (damaged or foreign)";
    case Fault::too_long: return "the folder's path is too long: " + path;
    case Fault::not_written:
    case Fault::too_many:
    case Fault::busy:
    case Fault::cancelled:
    case Fault::refused:
    case Fault::bad_input:
    case Fault::outside: return failure_text(status);
  }
  return failure_text(status);
}

// Why the import stopped, or nothing.
std::string failure_of(const Status& result, const NamesImportReport& report,
                       const std::string& file) {
  if (result.fault() == Fault::bad_input)
    return file + ": " + counted(static_cast<int>(report.errors.size()), "row", "rows") +
           " in error - nothing written";
  if (result.fault() == Fault::refused)
    return file + ": " +
           counted(static_cast<int>(report.spreadsheet_changes.size()), "name looks", "names look") +
           " changed by a spreadsheet program, not typed - nothing written (--yes takes them as "
           "they are)";
  return list_failure(result);
}

std::string changes_text(const std::vector<NameChange>& changes) {
  std::string text;
  for (const NameChange& c : changes)
    text += "changed: " + c.path + ": \"" + visible_utf8(c.old_name) + "\" -> \"" +
            visible_utf8(c.new_name) + "\"\n";
  return text;
}

void write_changes(JsonWriter& json, const std::vector<NameChange>& changes) {
  json.key("changes").begin_array();
  for (const NameChange& c : changes)
    json.begin_object()
        .field("path", c.path)
        .field("old_name", c.old_name)
        .field("new_name", c.new_name)
        .end_object();
  json.end_array();
}

// The figures of the list laid out again, then the log; closes the object.
void write_list_and_log(JsonWriter& json, const BuildReport& list,
                        const std::vector<LogLine>& log) {
  static constexpr int BuildReport::*LIST_FIGURES[] = {
      &BuildReport::list_entries, &BuildReport::warning_count, &BuildReport::list_written,
      &BuildReport::fav_written,  &BuildReport::fav_kept,      &BuildReport::fav_removed};
  write_report_fields(json, list, LIST_FIGURES);
  json.key("log");
  write_log_lines(json, log);
  json.end_object();
}

void begin_names_json(JsonWriter& json, int exit_code, const std::string& failure, bool preview) {
  begin_result_object(json, exit_code, failure).field("preview", preview);
}

void write_import_text(std::FILE* out, std::FILE* err, const Status& result,
                       const NamesImportReport& report, const std::string& file,
                       const std::vector<LogLine>& log, bool preview) {
  if (result.fault() == Fault::bad_input) {
    for (const CsvRowNote& e : report.errors)
      write_error(err, file + ", line " + std::to_string(e.line) + ": " + e.text);
  }
  if (result.fault() == Fault::refused) {
    for (const SpreadsheetChange& s : report.spreadsheet_changes)
      write_error(err, file + ", line " + std::to_string(s.line) + ": " + s.change.path + ": \"" +
                           visible_utf8(s.change.old_name) + "\" -> \"" +
                           visible_utf8(s.change.new_name) + "\" looks like " + s.looks_like +
                           " that a spreadsheet program made of the name");
  }
  const std::string failure = failure_of(result, report, file);
  // Nothing was laid out: no list, or a names file that is not taken.
  const int code = names_exit_code(result);
  if (code == EXIT_NOT_FOUND || code == EXIT_BAD_NAMES_FILE) {
    write_error(err, failure);
    return;
  }
  std::string text = changes_text(report.changes);
  for (const CsvRowNote& u : report.unknown)
    text += "not in the list (line " + std::to_string(u.line) + "): " + u.text + "\n";
  if (report.layout_guessed)
    text += std::string("The list does not show whether ROMs stand under their 8.3 initial too: "
                        "laid out ") +
            (report.short_initial ? "with" : "without") +
            " those lines, as a run does (--short-initial or --no-short-initial to choose).\n";
  for (const LogLine& line : log) text += visible_utf8(line.text) + "\n";
  text += counted(report.changed, "name", "names") + " changed, " +
          std::to_string(report.unchanged) + " unchanged, " +
          counted(static_cast<int>(report.unknown.size()), "row", "rows") + " not in the list, " +
          counted(static_cast<int>(report.errors.size()), "row", "rows") + " in error.\n";
  text += closing_text(result, report.changed, report.list, preview);
  write_text(out, text);
  if (!failure.empty()) write_error(err, failure);
}

const char* layout_source_name(LayoutSource source) {
  switch (source) {
    case LayoutSource::option: return "option";
    case LayoutSource::list: return "list";
    case LayoutSource::run_default: return "run_default";
  }
  return "run_default";
}

void write_import_json(std::FILE* out, int exit_code, const std::string& failure,
                       const NamesImportReport& report, const std::vector<LogLine>& log,
                       bool preview) {
  JsonWriter json;
  begin_names_json(json, exit_code, failure, preview);
  json.field("changed", report.changed).field("unchanged", report.unchanged);
  write_changes(json, report.changes);
  json.key("not_in_list").begin_array();
  for (const CsvRowNote& u : report.unknown)
    json.begin_object().field("line", u.line).field("path", u.text).end_object();
  json.end_array().key("errors").begin_array();
  for (const CsvRowNote& e : report.errors)
    json.begin_object().field("line", e.line).field("message", e.text).end_object();
  json.end_array().key("spreadsheet_changes").begin_array();
  for (const SpreadsheetChange& s : report.spreadsheet_changes)
    json.begin_object()
        .field("line", s.line)
        .field("path", s.change.path)
        .field("old_name", s.change.old_name)
        .field("new_name", s.change.new_name)
        .field("looks_like", s.looks_like)
        .end_object();
  json.end_array()
      .field("short_initial", report.short_initial)
      .field("layout", layout_source_name(report.layout));
  write_list_and_log(json, report.list, log);
  write_text(out, json.text() + "\n");
}

}  // namespace

int export_names_command(const CliOptions& options, std::FILE* out, std::FILE* err,
                         FileSystem& fs) {
  const std::string program_dir = wide_to_utf8(program_dir_of(options));
  const Result<LauncherList> read = read_launcher_list(program_dir, fs);
  if (!read) {
    write_error(err, list_failure(read.status()));
    return names_exit_code(read.status());
  }
  const LauncherList& list = *read;
  const std::string csv = names_csv(list.entries, find_line_files(program_dir, list.entries, fs));
  if (options.output_file.empty()) {
    write_text(out, csv);
    return EXIT_DONE;
  }
  // As safely as the list itself: an edited CSV overwritten by mistake is
  // still there as ".bak".
  const std::string path = wide_to_utf8(make_absolute(options.output_file));
  if (const Status written = write_file_safely(
          path.c_str(), reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size(), fs);
      !written) {
    // The file as typed, with the ".tmp" or ".bak" that failed where one did.
    const std::string failed = wide_to_utf8(options.output_file) + written.path().substr(
                                   std::min(path.size(), written.path().size()));
    write_error(err, with_os_reason("cannot write " + failed, written.os_error()));
    return EXIT_FILE_NOT_WRITTEN;
  }
  write_text(out, counted(static_cast<int>(list.entries.count()), "ROM", "ROMs") + " written to " +
                      wide_to_utf8(options.output_file) + ".\n");
  return EXIT_DONE;
}

int import_names_command(const CliOptions& options, std::FILE* out, std::FILE* err,
                         FileSystem& fs) {
  const std::string file = wide_to_utf8(options.names_file);
  const std::u16string path = make_absolute(options.names_file);
  // A file too big is refused before it is read.
  std::string too_big;
  if (const Result<std::unique_ptr<ReadHandle>> handle = fs.open_shared_read(path))
    if (const Result<std::int64_t> size = (*handle)->size()) too_big = names_file_size_problem(*size);
  if (!too_big.empty()) {
    const std::string failure = file + ": " + too_big + " - nothing written";
    write_error(err, failure);
    if (options.json) write_import_json(out, EXIT_BAD_NAMES_FILE, failure, {}, {}, options.opt_preview);
    return EXIT_BAD_NAMES_FILE;
  }
  const Result<ByteBuffer> read = read_whole_file(path, fs);
  if (!read) {
    const std::string failure = with_os_reason("cannot read " + file, read.status().os_error());
    write_error(err, failure);
    if (options.json) write_import_json(out, EXIT_USAGE, failure, {}, {}, options.opt_preview);
    return EXIT_USAGE;
  }
  const ByteBuffer& csv = *read;
  NamesImportOptions import;
  import.short_initial = options.names_short_initial;
  import.preview = options.opt_preview;
  import.accept_spreadsheet_changes = options.accept_spreadsheet_changes;
  import.force = options.force;
  // The lines that the list's layout logs (warnings, write failures), in UTF-8.
  std::vector<LogLine> log;
  NamesImportReport report;
  const Status result = import_names(
      wide_to_utf8(program_dir_of(options)),
      std::string_view(reinterpret_cast<const char*>(csv.data()), csv.size()), import,
      [&log](const LogLine& line) { log.push_back(line); }, report, fs);

  const int exit_code = names_exit_code(result);
  if (options.json) {
    const std::string failure = failure_of(result, report, file);
    if (!failure.empty()) write_error(err, failure);
    write_import_json(out, exit_code, failure, report, log, options.opt_preview);
  } else {
    write_import_text(out, err, result, report, file, log, options.opt_preview);
  }
  return exit_code;
}

int tidy_names_command(const CliOptions& options, std::FILE* out, std::FILE* err,
                       FileSystem& fs) {
  NamesTidyOptions tidy;
  tidy.all = options.tidy_all;
  tidy.keep_tags = options.tidy_keep_tags;
  tidy.short_initial = options.names_short_initial;
  tidy.preview = options.opt_preview;
  tidy.force = options.force;
  DatNames dat_names;
  if (std::string message; !load_dat_files(options, dat_names, message, fs)) {
    write_error(err, message);
    if (options.json) {
      JsonWriter json;
      begin_names_json(json, EXIT_BAD_DAT, message, options.opt_preview);
      json.end_object();
      write_text(out, json.text() + "\n");
    }
    return EXIT_BAD_DAT;
  }
  tidy.dat_names = &dat_names;
  std::vector<LogLine> log;
  NamesTidyReport report;
  const Status result = tidy_list_names(
      wide_to_utf8(program_dir_of(options)), tidy,
      [&log](const LogLine& line) { log.push_back(line); }, report, fs);
  const int exit_code = names_exit_code(result);
  const std::string failure = list_failure(result);
  if (options.json) {
    JsonWriter json;
    begin_names_json(json, exit_code, failure, options.opt_preview);
    json.field("changed", report.changed)
        .field("unchanged", report.unchanged)
        .field("typed", report.typed)
        .field("gone", report.gone);
    write_changes(json, report.changes);
    write_list_and_log(json, report.list, log);
    write_text(out, json.text() + "\n");
  } else if (exit_code != EXIT_NOT_FOUND) {
    std::string text = changes_text(report.changes);
    for (const LogLine& line : log) text += line.text + "\n";
    text += counted(report.changed, "name", "names") + " changed, " +
            std::to_string(report.unchanged) + " unchanged, " +
            counted(report.typed, "typed name", "typed names") + " kept, " +
            counted(report.gone, "file", "files") + " not found.\n";
    text += closing_text(result, report.changed, report.list, options.opt_preview);
    write_text(out, text);
  }
  if (!failure.empty()) write_error(err, failure);
  return exit_code;
}

}  // namespace quorbel
