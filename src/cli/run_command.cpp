#include "cli/run_command.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/console_text.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/progress_line.h"
#include "cli/run_report_json.h"
#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "dat/dat_names.h"
#include "formats/romlist_format.h"
#include "frontend/closing_lines.h"
#include "frontend/folder_choice.h"
#include "frontend/messages.h"
#include "frontend/run_request.h"
#include "list_builder/build_failure.h"
#include "list_builder/build_run.h"
#include "platform/path.h"

namespace quorbel {

namespace {

// The request, or the failure that keeps the run from starting.
struct Validation {
  BuildRequest request;
  int exit_code = EXIT_DONE;
  std::string error;
};

// FOLDER from the current directory; a relative one that names no folder
// there is taken from program_dir, where a user who gave --root means it. Every
// path looked at goes into tried.
std::string folder_to_scan(const CliOptions& options, const std::string& program_dir,
                           FileSystem& fs, std::vector<std::string>& tried) {
  const std::string from_here = make_absolute(options.folder);
  tried.push_back(from_here);
  if (options.program_dir.empty() || !is_relative_path(options.folder) ||
      fs.path_kind(from_here) == PathKind::directory)
    return from_here;
  const std::string from_program_dir = make_absolute(join_path(program_dir, options.folder));
  if (from_program_dir == from_here) return from_here;
  tried.push_back(from_program_dir);
  return fs.path_kind(from_program_dir) == PathKind::directory ? from_program_dir : from_here;
}

Validation validate(const CliOptions& options, const UiStrings& strings, FileSystem& fs) {
  Validation v;
  const std::string program_dir = program_dir_of(options);
  if (const std::optional<std::string> above = program_dir_above(program_dir, fs)) {
    // A run there would write a second list, leaving the program folder's alone.
    v.exit_code = EXIT_USAGE;
    v.error = message_text(strings, MESSAGE_NOT_PROGRAM_DIR, {program_dir, *above});
    return v;
  }
  if (options.folder.empty() && options.program_dir.empty() &&
      !looks_like_a_program_dir(program_dir, fs)) {
    // Scanning whatever folder the shell stands in would write a list there.
    v.exit_code = EXIT_USAGE;
    v.error = message_text(strings, MESSAGE_NO_PROGRAM_DIR_HERE, {program_dir});
    return v;
  }
  std::vector<std::string> tried;
  std::string folder;
  if (!options.folder.empty()) {
    folder = folder_to_scan(options, program_dir, fs, tried);
  } else {
    folder = join_path(program_dir, "ROMS");
    if (fs.path_kind(folder) != PathKind::directory) folder = program_dir;
  }
  const std::string shown = options.folder.empty() ? folder : options.folder;

  Result<BuildRequest> request = make_build_request(folder, program_dir, options, fs);
  v.exit_code = run_exit_code(request.status());
  switch (request.status().fault()) {
    case Fault::none:
      v.request = std::move(*request);
      break;
    case Fault::unreadable:
      // There, but the system would not let the user look.
      v.error = request.status().path() + ": " + os_error_text(request.status().os_error());
      break;
    case Fault::not_found:
      v.error = shown + ": " + wide_to_utf8(strings[TEXT_FOLDER_NOT_FOUND]);
      if (!tried.empty()) {
        std::string paths;
        for (std::size_t i = 0; i < tried.size(); ++i)
          paths += (i == 0 ? "" : message_text(strings, MESSAGE_AND)) + tried[i];
        v.error += message_text(strings, MESSAGE_LOOKED_FOR, {paths});
      }
      break;
    case Fault::outside:
      v.error = message_text(strings, MESSAGE_OUTSIDE_PROGRAM_DIR, {shown, program_dir});
      break;
    case Fault::too_long:
      v.error = message_text(
          strings, MESSAGE_PATH_TOO_LONG,
          {shown, std::to_string(MAX_PROGRAM_DIR_BYTES), std::to_string(MAX_SCAN_SUBPATH_BYTES)});
      break;
    case Fault::damaged:
    case Fault::not_written:
    case Fault::too_many:
    case Fault::busy:
    case Fault::refused:
    case Fault::bad_input:
    case Fault::cancelled:
      // Not given by make_build_request.
      v.error = shown + ": " + failure_text(request.status());
      break;
  }
  return v;
}

std::string progress_text(Language language, const ScanProgress& progress) {
  const UiStrings& strings = strings_for(language);
  std::string text = wide_to_utf8(strings[TEXT_SCANNING]) + " " +
                     counted_message(strings, COUNTED_ENTRIES_LOOKED_AT, progress.entries) + ", " +
                     wide_to_utf8(counted_text(strings, COUNTED_ROMS_FOUND, progress.roms));
  // Images read whole for a DAT's names: the slow part on a card.
  if (progress.read_whole > 0)
    text +=
        ", " + message_text(strings, MESSAGE_READ_FOR_DATS, {std::to_string(progress.read_whole)});
  return text;
}

// The stream contract of a run. Standard output: the log and the closing
// lines, or only the JSON object; with -q only the limit warnings. Standard
// error: the progress line on a terminal, and every failure as one line.
class RunSession {
 public:
  RunSession(const CliOptions& options, Language language, const RunConsole& console)
      : options_(options),
        language_(language),
        console_(console),
        progress_(
            console.err_is_terminal && !options.json && !options.quiet ? console.err : nullptr,
            console.err_columns) {}

  void log_line(const LogLine& line) {
    // A failed write ends the run or closes it: finish says it, once.
    if (line.kind != LogKind::cannot_write)
      if (const std::string failure = failure_message(line); !failure.empty()) say_failure(failure);
    const bool printed = options_.quiet ? line.kind == LogKind::warning : !options_.json;
    if (printed) {
      progress_.clear();
      std::string text;
      add_line(text, line.text);
      write_text(console_.out, text);
      std::fflush(console_.out);
    }
    if (options_.json) log_.push_back(line);
  }

  // The kinds of line that log_line prints, says or keeps.
  bool wants(LogKind kind) const {
    if (options_.json || !options_.quiet) return true;
    return kind == LogKind::warning || says_a_failure(kind);
  }

  bool cancel_check() {
    if (progress_.enabled())
      progress_.show(progress_text(language_, scan_progress), ProgressLine::Clock::now());
    return console_.interrupted != nullptr && console_.interrupted();
  }

  ScanProgress scan_progress;

  int finish(const Status& result, const BuildReport& report) {
    progress_.clear();
    // With the list written, the one write that can still fail is the
    // favourites'.
    const UiStrings& strings = strings_for(language_);
    const std::string favourites_failure =
        result.ok() ? favourites_not_written(strings, report) : std::string();
    const bool favourites_failed = !favourites_failure.empty();
    const int exit_code = favourites_failed ? EXIT_FAVOURITES_NOT_WRITTEN : run_exit_code(result);
    const std::string error =
        favourites_failed ? favourites_failure : ending_message(result, report);
    if (!error.empty()) say_failure(error);
    std::optional<RealRunStop> real_run;
    if (result.ok() && !report.real_run_stop.ok())
      real_run = RealRunStop{run_exit_code(report.real_run_stop),
                             ending_message(report.real_run_stop, report)};
    if (options_.json) {
      write_text(console_.out, run_report_json(exit_code, error, result, report, log_, real_run));
    } else if (result.ok() && !options_.quiet) {
      std::string text;
      if (real_run) add_line(text, real_run_line(strings, real_run->exit_code, real_run->error));
      for (const std::u16string& line : closing_lines(strings, report, options_.opt_preview))
        add_line(text, wide_to_utf8(line));
      write_text(console_.out, text);
    }
    return exit_code;
  }

 private:
  // The message of the failure that ended the run, or would end it for real.
  std::string ending_message(const Status& status, const BuildReport& report) const {
    const UiStrings& strings = strings_for(language_);
    switch (status.fault()) {
      case Fault::too_many:
        return message_text(strings, MESSAGE_TOO_MANY_ENTRIES,
                            {std::to_string(report.list_entries), std::to_string(MAX_LIST_LINES)});
      case Fault::refused:
        // The names typed into the list go with its every line.
        return failure_text(status) + message_text(strings, is_emptying_refusal(status)
                                                                ? MESSAGE_EMPTYING_ADVICE
                                                                : MESSAGE_FORCE_ADVICE);
      case Fault::none:
      case Fault::not_found:
      case Fault::unreadable:
      case Fault::damaged:
      case Fault::not_written:
      case Fault::too_long:
      case Fault::outside:
      case Fault::busy:
      case Fault::bad_input:
      case Fault::cancelled:
        return failure_text(status);
    }
    return failure_text(status);
  }

  void say_failure(const std::string& message) {
    progress_.clear();
    write_error(console_.err, message);
  }

  const CliOptions& options_;
  Language language_;
  const RunConsole& console_;
  ProgressLine progress_;
  std::vector<LogLine> log_;  // kept for JSON only
};

}  // namespace

std::string program_dir_of(const CliOptions& options) {
  std::string program_dir =
      make_absolute(options.program_dir.empty() ? current_directory() : options.program_dir);
  while (program_dir.size() > 1 && is_path_separator(program_dir.back())) program_dir.pop_back();
  return program_dir;
}

int run_list_build(const CliOptions& options, Language language, const RunConsole& console,
                   FileSystem& fs) {
  Validation v = validate(options, strings_for(language), fs);
  if (!v.error.empty()) {
    write_error(console.err, v.error);
    if (options.json)
      write_text(console.out,
                 run_report_json(v.exit_code, v.error, std::nullopt, BuildReport{}, {}));
    return v.exit_code;
  }
  const Result<DatNames> dat_names = load_dat_files(options.dat_files, fs);
  if (!dat_names) {
    const std::string message = dat_file_problem(dat_names.status());
    write_error(console.err, message);
    if (options.json)
      write_text(console.out,
                 run_report_json(EXIT_BAD_DAT, message, std::nullopt, BuildReport{}, {}));
    return EXIT_BAD_DAT;
  }
  v.request.dat_names = &*dat_names;
  // Without --force a run that would drop every line of the old list stops
  // before it writes anything: a mistyped or empty folder must not wipe out
  // the names typed into the list; nor must a copy of the card on a disk
  // that keeps no 8.3 names.
  if (!options.force) {
    v.request.confirm_removing_every_line = [](int) { return false; };
    v.request.confirm_removing_beside_unnamed = [](int, int) { return false; };
    v.request.confirm_losing_unreadable_names = [](const std::string&, const std::string&) {
      return false;
    };
  }
  RunSession session(options, language, console);
  BuildReport report;
  const Status result = build_rom_list(
      v.request, report,
      LogSink([&session](const LogLine& line) { session.log_line(line); },
              [&session](LogKind kind) { return session.wants(kind); }),
      [&session] { return session.cancel_check(); }, fs, &session.scan_progress);
  return session.finish(result, report);
}

}  // namespace quorbel
