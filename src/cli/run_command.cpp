#include "cli/run_command.h"

#include <string>
#include <vector>

#include "cli/console_text.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/progress_line.h"
#include "cli/run_report_json.h"
#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "formats/romlist_format.h"
#include "frontend/closing_lines.h"
#include "frontend/run_request.h"
#include "generate/build_run.h"
#include "platform/path.h"

namespace quorbel {

namespace {


// The request, or the failure that keeps the run from starting.
struct Validation {
  BuildRequest request;
  int exit_code = EXIT_DONE;
  std::string error;
};

Validation validate(const CliOptions& options, const UiStrings& strings, FileSystem& fs) {
  Validation v;
  const std::u16string root = launcher_root(options);
  std::u16string folder;
  if (!options.folder.empty()) {
    folder = make_absolute(options.folder);
  } else {
    folder = join_path_w(root, u"ROMS");
    if (fs.path_kind(folder) != PathKind::directory) folder = root;
  }
  const std::string shown = wide_to_utf8(options.folder.empty() ? folder : options.folder);

  switch (make_build_request(folder, root, options, fs, v.request)) {
    case RequestVerdict::folder_not_found:
      v.exit_code = EXIT_FOLDER_NOT_FOUND;
      v.error = shown + ": " + wide_to_utf8(strings[TEXT_FOLDER_NOT_FOUND]);
      break;
    case RequestVerdict::outside:
      v.exit_code = EXIT_USAGE;
      v.error = shown + ": " + wide_to_utf8(strings[TEXT_OUTSIDE_PROGRAM_FOLDER]) + " (--root " +
                wide_to_utf8(root) + ")";
      break;
    case RequestVerdict::path_too_long:
      v.exit_code = EXIT_USAGE;
      v.error = shown + ": path too long (in UTF-8 at most " +
                std::to_string(sizeof v.request.program_dir - 1) + " bytes for the root and " +
                std::to_string(sizeof v.request.scan_subpath - 1) + " for the folder below it)";
      break;
    case RequestVerdict::ok:
      break;
  }
  return v;
}

std::string progress_text(Language language, const ScanProgress& progress) {
  char text[160];
  if (language == Language::french)
    format_bounded(text, sizeof text,
                   "Analyse... %d entr\xC3\xA9" "es examin\xC3\xA9" "es, %d ROM trouv\xC3\xA9" "es",
                   progress.entries, progress.roms);
  else
    format_bounded(text, sizeof text, "Scanning... %d entries looked at, %d ROMs found",
                   progress.entries, progress.roms);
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
        progress_(console.err_is_terminal && !options.json && !options.quiet ? console.err
                                                                              : nullptr,
                  console.err_columns) {}

  void log_line(const LogLine& logged) {
    const LoggedLine line = logged_line(logged);
    if (const std::string failure = failure_message(line); !failure.empty()) say_failure(failure);
    const bool printed = options_.quiet ? line.kind == LogKind::warning : !options_.json;
    if (printed) {
      progress_.clear();
      write_text(console_.out, line.text + "\n");
      std::fflush(console_.out);
    }
    if (ends_the_run(line.kind)) ending_line_ = line;
    if (options_.json) log_.push_back(std::move(line));
  }

  bool cancel_check() {
    if (progress_.enabled())
      progress_.show(progress_text(language_, scan_progress), ProgressLine::Clock::now());
    return console_.interrupted != nullptr && console_.interrupted();
  }

  ScanProgress scan_progress;

  int finish(int result, const BuildReport& report) {
    progress_.clear();
    const int exit_code = exit_code_for(result);
    const std::string error = result == BUILD_OK ? std::string() : ending_message(result, report);
    // A failed write has said so already, with its reason.
    if (!error.empty() && result != BUILD_WRITE_FAILED) say_failure(error);
    if (options_.json) {
      write_text(console_.out, run_report_json(exit_code, error, result, report, log_));
    } else if (result == BUILD_OK && !options_.quiet) {
      std::string text;
      for (const std::u16string& line :
           closing_lines(strings_for(language_), report, options_.preview))
        text += wide_to_utf8(line) + "\n";
      write_text(console_.out, text);
    }
    return exit_code;
  }

 private:
  static bool ends_the_run(LogKind kind) {
    switch (kind) {
      case LogKind::folder_not_found:
      case LogKind::no_short_name:
      case LogKind::cancelled:
      case LogKind::too_many_entries:
      case LogKind::cannot_write:
      case LogKind::nothing_written:
      case LogKind::card_busy:
        return true;
      default:
        return false;
    }
  }

  // The message of the failure that ended the run.
  std::string ending_message(int result, const BuildReport& report) const {
    switch (result) {
      case BUILD_TOO_MANY_ENTRIES:
        return "too many entries: " + std::to_string(report.list_entries) +
               " lines, the launcher's list holds at most " + std::to_string(MAX_LIST_LINES);
      case BUILD_WRITE_FAILED:
        return failure_message(ending_line_);
      case BUILD_OLD_LIST_KEPT:
        // A file that cannot be read has its reason; the emptying guard has none.
        if (!ending_line_.reason.empty()) return ending_line_.text + "; --force writes anyway";
        return ending_line_.text + ", and the names typed into it; --force does it anyway";
      default:
        return ending_line_.text;
    }
  }

  void say_failure(const std::string& message) {
    progress_.clear();
    write_error(console_.err, message);
  }

  const CliOptions& options_;
  Language language_;
  const RunConsole& console_;
  ProgressLine progress_;
  std::vector<LoggedLine> log_;  // kept for JSON only
  LoggedLine ending_line_;
};

}  // namespace

std::u16string launcher_root(const CliOptions& options) {
  std::u16string root = make_absolute(options.root.empty() ? current_directory() : options.root);
  while (root.size() > 1 && is_path_separator(root.back())) root.pop_back();
  return root;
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
  // Without --force a run that would drop every line of the old list stops
  // before it writes anything: a mistyped or empty folder must not wipe out
  // the names typed into the list.
  if (!options.force) {
    v.request.confirm_removing_every_line = [](int) { return false; };
    v.request.confirm_losing_unreadable_names = [](const std::string&, const std::string&) {
      return false;
    };
  }
  RunSession session(options, language, console);
  BuildReport report;
  const int result = build_rom_list(
      v.request, report, [&session](const LogLine& line) { session.log_line(line); },
      [&session] { return session.cancel_check(); }, fs, &session.scan_progress);
  return session.finish(result, report);
}

}  // namespace quorbel
