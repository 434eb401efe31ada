/*
 * Writes the names of the launcher's list as CSV, puts an edited CSV back into that list, or has
 * its names tidied, and reports the outcome on out and err. Export reads the list itself and
 * derives the CSV from it. Import and tidy pass options, a callback that collects log lines and an
 * empty report to one library call, then render the filled report as text or as one JSON object.
 * Failures are worded by list_failure, which failure_of extends for an import's rows. Beside the
 * result, a report carries list.real_run_stop, so that a preview can succeed and still say where
 * the real command would stop.
 */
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
#include "frontend/closing_lines.h"
#include "frontend/messages.h"
#include "frontend/run_request.h"
#include "common/text_encoding.h"
#include "list_builder/build_failure.h"
#include "list_builder/program_files.h"
#include "names/line_files.h"
#include "names/name_origins.h"
#include "names/names_export.h"
#include "names/names_import.h"
#include "names/names_tidy.h"
#include "names/launcher_list.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

// The closing lines: what became of the favourites, then of the list.
std::string closing_text(const UiStrings& strings, const Status& result, int changed,
                         const BuildReport& list, bool preview) {
  std::string text;
  // A preview writes no favourites, so fav_written cannot be the test there: the line appears if
  // there were favourites to keep or remove.
  if (list.fav_written || (preview && list.fav_kept + list.fav_removed > 0))
    text += wide_to_utf8(favourites_line(strings, list)) + "\n";
  // After a failure the favourites line may still be due, but no sentence about the list: the
  // caller sends the failure to err itself.
  if (!result) return text;
  // Tested before the preview, so a command that changes nothing says so whether or not it was a
  // preview.
  if (changed == 0) return text + message_text(strings, MESSAGE_NO_NAME_CHANGED) + "\n";
  return text + wide_to_utf8(strings[preview ? TEXT_PREVIEW_DONE : TEXT_LIST_WRITTEN]) + "\n";
}

// Why a names command found no list to work on (read_launcher_list), or could
// not write it back; empty when it did not fail.
std::string list_failure(const UiStrings& strings, const Status& status) {
  const std::string& path = status.path();
  // No default label: a compiler can then warn when a new Fault is added without a message here.
  // The return after the switch serves a value outside the enumerators.
  switch (status.fault()) {
    case Fault::none:
      return {};
    case Fault::not_found:
      return message_text(strings, MESSAGE_NO_LIST, {path});
    case Fault::refused:
      // A refusal is the one fault here whose message also gets the advice about forcing.
      return failure_text(status) + message_text(strings, MESSAGE_FORCE_ADVICE);
    case Fault::unreadable:
      // A system error takes precedence over the detail. The detail is the reason given when
      // os_error is 0; with neither, with_os_reason gets the 0.
      if (status.os_error() == 0 && !status.detail().empty())
        return message_text(strings, MESSAGE_CANNOT_READ, {path}) + ": " + status.detail();
      return with_os_reason(message_text(strings, MESSAGE_CANNOT_READ, {path}), status.os_error());
    case Fault::damaged:
      return message_text(strings, MESSAGE_NOT_A_LIST_FILE, {path});
    case Fault::too_long:
      return message_text(strings, MESSAGE_FOLDER_PATH_TOO_LONG, {path});
    case Fault::not_written:
    case Fault::too_many:
    case Fault::busy:
    case Fault::cancelled:
    case Fault::bad_input:
    case Fault::outside:
      return failure_text(status);
  }
  return failure_text(status);
}

// Why the import stopped, or would stop for real; or nothing.
std::string failure_of(const UiStrings& strings, const Status& result,
                       const NamesImportReport& report, const std::string& file) {
  // The row count comes from report.errors, so the message agrees with the notes that
  // write_import_text prints one by one.
  if (result.fault() == Fault::bad_input)
    return message_text(strings, MESSAGE_ROWS_IN_ERROR,
                        {file, counted_message(strings, COUNTED_ROWS,
                                               static_cast<long long>(report.errors.size()))});
  // Tested by sub_fault, ahead of list_failure, which looks at the fault alone and could not
  // mention the rows. One import can have both kinds of doubtful row: the two reasons are then
  // joined as "stale rows; spreadsheet changes", and with one kind there is no separator.
  if (result.sub_fault() == SubFault::doubtful_changes) {
    std::string why;
    if (!report.stale_rows.empty())
      why = message_text(strings, MESSAGE_STALE_ROWS,
                         {counted_message(strings, COUNTED_ROWS_STALE,
                                          static_cast<long long>(report.stale_rows.size()))});
    if (!report.spreadsheet_changes.empty())
      why += (why.empty() ? "" : "; ") +
             message_text(
                 strings, MESSAGE_SPREADSHEET_CHANGES,
                 {counted_message(strings, COUNTED_NAMES_DOUBTED,
                                  static_cast<long long>(report.spreadsheet_changes.size()))});
    return message_text(strings, MESSAGE_DOUBTFUL_CHANGES, {file, why});
  }
  return list_failure(strings, result);
}

// The CSV as a terminal shows it: each record on a line of its own, its
// controls as escapes (a name's line break too, inside its quotes).
std::string csv_for_terminal(std::string_view csv) {
  std::string shown;
  // True between an opening quote and its closing one. A line break met then belongs to a name and
  // does not end the record.
  bool quoted = false;
  std::size_t record = 0;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    if (csv[i] == '"') {
      // A quote doubled inside a field flips this twice and leaves it as it was, so escaped quotes
      // need no case of their own.
      quoted = !quoted;
    } else if (!quoted && csv.substr(i).starts_with("\r\n")) {
      add_line(shown, csv.substr(record, i - record));
      // Steps over both characters of the line end. For "a,b\r\nc" the break is found at i = 3:
      // "a,b" is added, i becomes 4 and record 5, and the loop goes on at 5 with "c".
      record = ++i + 1;
    }
  }
  // The last record may lack a line end. If the text does end with one, record equals csv.size()
  // and no empty line is added.
  if (record < csv.size()) add_line(shown, csv.substr(record));
  return shown;
}

// One line for each change, such as: changed: roms/a.bin: "Old" -> "New". Import and tidy share
// it, as they share write_changes for JSON.
std::string changes_text(const std::vector<NameChange>& changes) {
  std::string text;
  for (const NameChange& c : changes)
    add_line(text, "changed: " + c.path + ": \"" + c.old_name + "\" -> \"" + c.new_name + "\"");
  return text;
}

// The log, then the line that says where the command for real would stop.
std::string log_text(const UiStrings& strings, const std::vector<LogLine>& log,
                     const std::optional<RealRunStop>& real_run) {
  std::string text;
  for (const LogLine& line : log) add_line(text, line.text);
  // Put after the log, so that the lines leading up to the stop are read first.
  if (real_run) add_line(text, real_run_line(strings, real_run->exit_code, real_run->error));
  return text;
}

// Adds a key to the object that is already open, so it has to come between begin_names_json and
// write_list_and_log.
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
  // Picks the fields that write_report_fields takes from the build report; a names command shows
  // these and not the whole of a run's report.
  static constexpr std::string_view LIST_FIGURES[] = {
      "list_entries", "warning_count", "list_written", "fav_written", "fav_kept", "fav_removed"};
  write_report_fields(json, list, LIST_FIGURES);
  json.key("log");
  write_log_lines(json, log);
  json.end_object();
}

// Opens the result object and leaves it open: the caller adds its own fields and must close it,
// through write_list_and_log or with end_object.
void begin_names_json(JsonWriter& json, int exit_code, const std::string& failure, bool preview,
                      const std::optional<RealRunStop>& real_run = std::nullopt) {
  begin_result_object(json, exit_code, failure).field("preview", preview);
  write_real_run(json, real_run);
}

// The spreadsheet's changes, each on a line of its own.
std::vector<std::string> spreadsheet_lines(const NamesImportReport& report,
                                           const std::string& file) {
  std::vector<std::string> lines;
  for (const SpreadsheetChange& s : report.spreadsheet_changes)
    lines.push_back(file + ", line " + std::to_string(s.line) + ": " + s.change.path + ": \"" +
                    s.change.old_name + "\" -> \"" + s.change.new_name + "\" looks like " +
                    s.looks_like + " that a spreadsheet program made of the name");
  return lines;
}

// The rows written for another file than the card holds, each on a line of
// its own, then the spreadsheet's changes.
std::vector<std::string> refused_lines(const NamesImportReport& report, const std::string& file) {
  // For a row naming "A.BIN" and 512 where the card holds "B.BIN" of 1024 KiB, the line reads: the
  // row is for "A.BIN", 512 KiB, the card holds "B.BIN", 1024 KiB.
  std::vector<std::string> lines;
  for (const StaleRow& s : report.stale_rows) {
    std::string row;
    if (!s.row_file.empty()) row = '"' + s.row_file + '"';
    // The row's file and size are texts that may each be empty. With a size alone the comma is
    // left out, giving: the row is for 512 KiB.
    if (!s.row_size.empty()) row += (row.empty() ? "" : ", ") + s.row_size + " KiB";
    lines.push_back(file + ", line " + std::to_string(s.line) + ": " + s.path +
                    ": the row is for " + row + ", the card holds \"" + s.card_file + "\", " +
                    std::to_string(s.card_size_kib) + " KiB");
  }
  // The vector returned here lives until the loop ends and nobody else holds it, so its strings
  // can be moved out.
  for (std::string& line : spreadsheet_lines(report, file)) lines.push_back(std::move(line));
  return lines;
}

// What a preview found that the import for real would refuse.
std::optional<RealRunStop> real_import_stop(const UiStrings& strings,
                                            const NamesImportReport& report,
                                            const std::string& file) {
  // Looks at the stop recorded in the report, not at the import's own result: a preview may end
  // well and still have one. The exit code and the message are made by the same functions as for a
  // real failure, so both name it alike.
  const Status& stop = report.list.real_run_stop;
  if (stop.ok()) return std::nullopt;
  return RealRunStop{names_exit_code(stop), failure_of(strings, stop, report, file)};
}

// Rows in error and refused rows go to err first, then the report to out, and the failure that
// sums them up comes last on err.
void write_import_text(std::FILE* out, std::FILE* err, const UiStrings& strings,
                       const Status& result, const NamesImportReport& report,
                       const std::string& file, const std::vector<LogLine>& log, bool preview) {
  if (result.fault() == Fault::bad_input) {
    for (const CsvRowNote& e : report.errors)
      write_error(err, file + ", line " + std::to_string(e.line) + ": " + e.text);
  }
  // When the import itself was refused, these rows explain a failure and belong on err. If a
  // preview merely foresees a stop, they are part of the report and are added to the text for out
  // further down.
  if (result.sub_fault() == SubFault::doubtful_changes)
    for (const std::string& line : refused_lines(report, file)) write_error(err, line);
  const std::string failure = failure_of(strings, result, report, file);
  const std::optional<RealRunStop> real_run = real_import_stop(strings, report, file);
  // Nothing was laid out: no list, or a names file that is not taken.
  if (!report.list_read || names_exit_code(result) == EXIT_BAD_NAMES_FILE) {
    // The log is still shown, but no changes or counts: with no layout behind them, the figures
    // would read as a result.
    write_text(out, log_text(strings, log, real_run));
    if (!failure.empty()) write_error(err, failure);
    return;
  }
  std::string text = changes_text(report.changes);
  for (const CsvRowNote& u : report.unknown)
    add_line(text, "not in the list (line " + std::to_string(u.line) + "): " + u.text);
  if (real_run)
    for (const std::string& line : refused_lines(report, file)) add_line(text, line);
  // Says which of the two layouts was assumed when it was a guess, so that the user can set the
  // option if it was wrong.
  if (report.layout_guessed)
    text += message_text(strings,
                         report.short_initial ? MESSAGE_LAID_OUT_WITH : MESSAGE_LAID_OUT_WITHOUT) +
            "\n";
  text += log_text(strings, log, real_run);
  text += counted_message(strings, COUNTED_NAMES_CHANGED, report.changed) + ", " +
          counted_message(strings, COUNTED_UNCHANGED, report.unchanged) + ", " +
          counted_message(strings, COUNTED_ROWS_NOT_IN_LIST,
                          static_cast<long long>(report.unknown.size())) +
          ", " +
          counted_message(strings, COUNTED_ROWS_IN_ERROR,
                          static_cast<long long>(report.errors.size())) +
          ".\n";
  // Takes the result as well: if writing failed, the counts above still appear, but no line claims
  // that the list was written.
  text += closing_text(strings, result, report.changed, report.list, preview);
  write_text(out, text);
  if (!failure.empty()) write_error(err, failure);
}

// These words are values in the JSON output, so scripts may depend on them: they are not
// translated and should not follow a renaming of the enumerators.
const char* layout_source_name(LayoutSource source) {
  switch (source) {
    case LayoutSource::option:
      return "option";
    case LayoutSource::list:
      return "list";
    case LayoutSource::run_default:
      return "run_default";
  }
  return "run_default";
}

// Also called with an empty report when the names file was never imported. The arrays are written
// even when empty, so a reader of the JSON finds the same keys after an early failure.
void write_import_json(std::FILE* out, int exit_code, const std::string& failure,
                       const NamesImportReport& report, const std::vector<LogLine>& log,
                       bool preview, const std::optional<RealRunStop>& real_run = std::nullopt) {
  JsonWriter json;
  begin_names_json(json, exit_code, failure, preview, real_run);
  json.field("changed", report.changed).field("unchanged", report.unchanged);
  write_changes(json, report.changes);
  // Both lists hold CsvRowNote, but its text differs in meaning: the path of the row for those not
  // in the list, a message for those in error.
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
  json.end_array().key("stale_rows").begin_array();
  for (const StaleRow& s : report.stale_rows)
    json.begin_object()
        .field("line", s.line)
        .field("path", s.path)
        .field("size_kib", s.row_size)
        .field("file", s.row_file)
        .field("card_size_kib", s.card_size_kib)
        .field("card_file", s.card_file)
        .end_object();
  json.end_array()
      .field("short_initial", report.short_initial)
      .field("layout", layout_source_name(report.layout));
  // Has to come last, since it closes the object; a field added after it would fall outside.
  write_list_and_log(json, report.list, log);
  write_text(out, json.text() + "\n");
}

// Why the names file cannot be read: a folder is named as such (Windows
// calls it "Access denied"), else the system's reason, else what it is.
std::string names_file_unreadable(const UiStrings& strings, const std::string& file,
                                  const std::string& path, const Status& read, FileSystem& fs) {
  // The message shows the file as typed, while the check for a folder uses the absolute path.
  const std::string message = message_text(strings, MESSAGE_CANNOT_READ, {file});
  if (fs.path_kind(path) == PathKind::directory)
    return message + message_text(strings, MESSAGE_NAMES_FILE_A_FOLDER);
  if (read.os_error() != 0) return with_os_reason(message, read.os_error());
  return message + message_text(strings, MESSAGE_NOT_A_PLAIN_FILE);
}

}  // namespace

// Returns early with a names exit code if the list cannot be read, so no output file is touched in
// that case.
int export_names_command(const CliOptions& options, Language language, std::FILE* out,
                         bool out_is_terminal, std::FILE* err, FileSystem& fs) {
  const UiStrings& strings = strings_for(language);
  const std::string program_dir = program_dir_of(options);
  const Result<LauncherList> read = read_launcher_list(program_dir, fs);
  if (!read) {
    write_error(err, list_failure(strings, read.status()));
    return names_exit_code(read.status());
  }
  // A reference into read, which must stay alive as long as list, files and the CSV are being made
  // from it.
  const LauncherList& list = *read;
  // Looked up once and given to both name_sources and names_csv, so the two work from the same
  // files.
  const std::vector<LineFile> files = find_line_files(*list.folder, list.entries);
  const std::string csv =
      names_csv(list.entries, files, name_sources(list.entries, files, list.record));
  if (options.output_file.empty()) {
    // Without an output file the CSV is all that goes to out, with no closing line, so that
    // redirected output is a plain CSV file.
    write_text(out, out_is_terminal ? csv_for_terminal(csv) : csv);
    return EXIT_DONE;
  }
  // As safely as the list itself: an edited CSV overwritten by mistake is
  // still there as ".bak".
  const std::string path = make_absolute(options.output_file);
  // The failed path is absolute, but the message should show what the user typed, so just the part
  // beyond path is taken over. With path "C:\card\names.csv" (17 characters) and a failure at
  // "C:\card\names.csv.tmp", the rest is ".tmp", and a typed "names.csv" is shown as
  // "names.csv.tmp". The std::min keeps substr from throwing if the failed path is shorter than
  // path.
  if (const Status written = write_file_safely(
          path, reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size(), fs);
      !written) {
    // The file as typed, with the ".tmp" or ".bak" that failed where one did.
    const std::string failed =
        options.output_file + written.path().substr(std::min(path.size(), written.path().size()));
    const std::string reason = write_failure_reason(written);
    write_error(err, message_text(strings, MESSAGE_CANNOT_WRITE, {failed}) +
                         (reason.empty() ? "" : ": " + reason));
    return EXIT_FILE_NOT_WRITTEN;
  }
  std::string text;
  add_line(text, message_text(strings, MESSAGE_WRITTEN_TO,
                              {counted_message(strings, COUNTED_ROMS_WRITTEN,
                                               static_cast<long long>(list.entries.count())),
                               options.output_file}));
  write_text(out, text);
  return EXIT_DONE;
}

// Goes through size check, reading and import in that order. The first two end the command before
// the list is touched, each with a message on err and, if asked for, a JSON object on out.
int import_names_command(const CliOptions& options, Language language, std::FILE* out,
                         std::FILE* err, FileSystem& fs) {
  const UiStrings& strings = strings_for(language);
  const std::string& file = options.names_file;
  const std::string path = make_absolute(options.names_file);
  // A file too big is refused before it is read.
  std::string too_big;
  // If the file cannot be opened or does not tell its size, too_big stays empty and nothing is
  // reported yet: read_whole_file then fails or succeeds on its own, and its status gives the
  // reason.
  if (const Result<std::unique_ptr<ReadHandle>> handle = fs.open_shared_read(path))
    if (const Result<std::int64_t> size = (*handle)->size())
      too_big = names_file_size_problem(*size);
  if (!too_big.empty()) {
    const std::string failure = message_text(strings, MESSAGE_NOTHING_WRITTEN, {file, too_big});
    write_error(err, failure);
    if (options.json)
      write_import_json(out, EXIT_BAD_NAMES_FILE, failure, {}, {}, options.opt_preview);
    return EXIT_BAD_NAMES_FILE;
  }
  const Result<ByteBuffer> read = read_whole_file(path, fs);
  // A file that cannot be read counts as a usage error, unlike one that is too big, which gets the
  // exit code of a bad names file.
  if (!read) {
    const std::string failure = names_file_unreadable(strings, file, path, read.status(), fs);
    write_error(err, failure);
    if (options.json) write_import_json(out, EXIT_USAGE, failure, {}, {}, options.opt_preview);
    return EXIT_USAGE;
  }
  const ByteBuffer& csv = *read;
  NamesImportOptions import;
  import.short_initial = options.names_short_initial;
  import.preview = options.opt_preview;
  import.accept_doubtful_changes = options.accept_spreadsheet_changes;
  import.force = options.force;
  // The lines that the list's layout logs (warnings, write failures), in UTF-8.
  std::vector<LogLine> log;
  NamesImportReport report;
  // The CSV is passed as a view into the buffer of read, without a copy, and the callback appends
  // to the local log, so both must outlive the call. The report is used below even when the result
  // is a failure.
  const Status result = import_names(
      program_dir_of(options),
      std::string_view(reinterpret_cast<const char*>(csv.data()), csv.size()), import,
      [&log](const LogLine& line) { log.push_back(line); }, report, fs);

  const int exit_code = names_exit_code(result);
  if (options.json) {
    const std::string failure = failure_of(strings, result, report, file);
    // In JSON mode the failure goes to err as well as into the object. In text mode
    // write_import_text does this itself, so it is not repeated for that branch.
    if (!failure.empty()) write_error(err, failure);
    write_import_json(out, exit_code, failure, report, log, options.opt_preview,
                      real_import_stop(strings, report, file));
  } else {
    write_import_text(out, err, strings, result, report, file, log, options.opt_preview);
  }
  return exit_code;
}

// Unlike the import it has no rows to complain about, so list_failure words both the result and
// the stop foreseen by a preview.
int tidy_names_command(const CliOptions& options, Language language, std::FILE* out, std::FILE* err,
                       FileSystem& fs) {
  const UiStrings& strings = strings_for(language);
  NamesTidyOptions tidy;
  tidy.all = options.tidy_all;
  tidy.keep_tags = options.tidy_keep_tags;
  tidy.short_initial = options.names_short_initial;
  tidy.preview = options.opt_preview;
  tidy.force = options.force;
  // Loaded before the list is read, so a bad DAT file ends the command with the list unchanged.
  const Result<DatNames> dat_names = load_dat_files(options.dat_files, fs);
  if (!dat_names) {
    const std::string message = dat_file_problem(dat_names.status());
    write_error(err, message);
    if (options.json) {
      JsonWriter json;
      begin_names_json(json, EXIT_BAD_DAT, message, options.opt_preview);
      // This object holds the exit code, the failure and the preview flag but no counts or log, so
      // it is closed here and not by write_list_and_log.
      json.end_object();
      write_text(out, json.text() + "\n");
    }
    return EXIT_BAD_DAT;
  }
  // A pointer into dat_names, not a copy: dat_names must stay alive until tidy_list_names has
  // returned.
  tidy.dat_names = &*dat_names;
  std::vector<LogLine> log;
  NamesTidyReport report;
  const Status result = tidy_list_names(
      program_dir_of(options), tidy, [&log](const LogLine& line) { log.push_back(line); }, report,
      fs);
  const int exit_code = names_exit_code(result);
  const std::string failure = list_failure(strings, result);
  std::optional<RealRunStop> real_run;
  // Stays unset if the report foresees no stop; both the JSON head and log_text then get an empty
  // optional.
  if (!report.list.real_run_stop.ok())
    real_run = RealRunStop{names_exit_code(report.list.real_run_stop),
                           list_failure(strings, report.list.real_run_stop)};
  if (options.json) {
    JsonWriter json;
    begin_names_json(json, exit_code, failure, options.opt_preview, real_run);
    json.field("changed", report.changed)
        .field("unchanged", report.unchanged)
        .field("typed", report.typed)
        .field("dat_kept", report.dat_kept)
        .field("gone", report.gone);
    write_changes(json, report.changes);
    write_list_and_log(json, report.list, log);
    write_text(out, json.text() + "\n");
  } else if (!report.list_read) {
    // No list was read, so there is nothing to count: just the log is shown, and the reason
    // follows on err.
    write_text(out, log_text(strings, log, real_run));
  } else {
    std::string text = changes_text(report.changes) + log_text(strings, log, real_run);
    // The count of names kept for a DAT is left out when it is 0, together with its comma; the
    // other counts are shown even at 0.
    text += counted_message(strings, COUNTED_NAMES_CHANGED, report.changed) + ", " +
            counted_message(strings, COUNTED_UNCHANGED, report.unchanged) + ", " +
            counted_message(strings, COUNTED_TYPED_NAMES_KEPT, report.typed) + ", " +
            (report.dat_kept == 0
                 ? std::string()
                 : counted_message(strings, COUNTED_DAT_NAMES_KEPT, report.dat_kept) + ", ") +
            counted_message(strings, COUNTED_FILES_NOT_FOUND, report.gone) + ".\n";
    text += closing_text(strings, result, report.changed, report.list, options.opt_preview);
    write_text(out, text);
  }
  // Comes after the output of each branch above, so text and JSON modes alike end with the failure
  // on err.
  if (!failure.empty()) write_error(err, failure);
  return exit_code;
}

}  // namespace quorbel
