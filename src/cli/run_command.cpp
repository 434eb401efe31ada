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
  if (const std::optional<std::string> above = card_above(program_dir, fs)) {
    // A run there would write a second list, leaving the card's own alone.
    v.exit_code = EXIT_USAGE;
    v.error = program_dir +
              in_language(strings,
                          ": not the card's folder: it holds neither a ROMS folder nor romList.lch, "
                          "and the folder above holds romList.lch; name the card's folder with --root ",
                          " : ce n'est pas le dossier de la carte : il ne contient ni dossier ROMS ni "
                          "romList.lch, et le dossier au-dessus contient romList.lch ; nommez le dossier "
                          "de la carte avec --root ") +
              *above;
    return v;
  }
  if (options.folder.empty() && options.program_dir.empty() && !holds_a_card(program_dir, fs)) {
    // Scanning whatever folder the shell stands in would write a list there.
    v.exit_code = EXIT_USAGE;
    v.error = program_dir +
              in_language(strings,
                          ": no card here: this folder holds neither a ROMS folder nor "
                          "romList.lch; name the card's folder with --root DIR (or give the "
                          "FOLDER to scan inside it)",
                          " : pas de carte ici : ce dossier ne contient ni dossier ROMS ni "
                          "romList.lch ; nommez le dossier de la carte avec --root DOSSIER (ou "
                          "donnez le DOSSIER \xC3\xA0 scanner qu'il contient)");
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
        v.error += in_language(strings, " (looked for ", " (cherch\xC3\xA9 : ");
        for (std::size_t i = 0; i < tried.size(); ++i)
          v.error += (i == 0 ? "" : in_language(strings, " and ", " et ")) + tried[i];
        v.error += ")";
      }
      break;
    case Fault::outside:
      v.error = shown +
                in_language(strings,
                            ": The folder must be inside the card's folder, --root or else the "
                            "current directory (",
                            " : Le dossier doit se trouver dans le dossier de la carte, --root ou "
                            "sinon le dossier courant (") +
                program_dir +
                in_language(strings, "): the romList paths are relative to it.",
                            ") : les chemins du romList lui sont relatifs.");
      break;
    case Fault::too_long:
      v.error = shown + ": path too long (in UTF-8 at most " +
                std::to_string(MAX_PROGRAM_DIR_BYTES) + " bytes for the root and " +
                std::to_string(MAX_SCAN_SUBPATH_BYTES) + " for the folder below it)";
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
  std::string text = in_language(strings, "Scanning... ", "Analyse... ") +
                     counted(strings, progress.entries, "entry looked at", "entries looked at",
                             "entr\xC3\xA9" "e examin\xC3\xA9" "e",
                             "entr\xC3\xA9" "es examin\xC3\xA9" "es") +
                     ", " +
                     counted(strings, progress.roms, "ROM found", "ROMs found",
                             "ROM trouv\xC3\xA9" "e", "ROM trouv\xC3\xA9" "es");
  // Images read whole for a DAT's names: the slow part on a card.
  if (progress.read_whole > 0)
    text += ", " + std::to_string(progress.read_whole) +
            in_language(strings, " read for the DATs", " lues pour les DAT");
  return text;
}

constexpr char GUARD_ADVICE[] = ", and the names typed into it; --force does it anyway";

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

  void log_line(const LogLine& line) {
    // A failed write ends the run or closes it: finish says it, once.
    if (line.kind != LogKind::cannot_write)
      if (const std::string failure = failure_message(line); !failure.empty())
        say_failure(failure);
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
    const bool favourites_failed = result.ok() && !report.fav_status.ok();
    const std::string favourites_failure =
        favourites_failed ? failure_text(report.fav_status) : std::string();
    const int exit_code = favourites_failed ? EXIT_FAVOURITES_NOT_WRITTEN : run_exit_code(result);
    const std::string error = favourites_failed ? "VRAX.FAV not written: " + favourites_failure
                                                : ending_message(result, report);
    if (!error.empty()) say_failure(error);
    std::optional<RealRunStop> real_run;
    if (result.ok() && !report.real_run_stop.ok())
      real_run = RealRunStop{run_exit_code(report.real_run_stop),
                             ending_message(report.real_run_stop, report)};
    if (options_.json) {
      write_text(console_.out, run_report_json(exit_code, error, result, report, log_, real_run));
    } else if (result.ok() && !options_.quiet) {
      std::string text;
      if (real_run)
        add_line(text, real_run_line(strings_for(language_), real_run->exit_code, real_run->error));
      for (const std::u16string& line :
           closing_lines(strings_for(language_), report, options_.opt_preview,
                         utf8_to_wide(favourites_failure)))
        add_line(text, wide_to_utf8(line));
      write_text(console_.out, text);
    }
    return exit_code;
  }

 private:
  // The message of the failure that ended the run, or would end it for real.
  static std::string ending_message(const Status& status, const BuildReport& report) {
    switch (status.fault()) {
      case Fault::too_many:
        return "too many entries: " + std::to_string(report.list_entries) +
               " lines, the launcher's list holds at most " + std::to_string(MAX_LIST_LINES);
      case Fault::refused:
        // The names typed into the list go with its every line.
        if (is_emptying_refusal(status)) return failure_text(status) + GUARD_ADVICE;
        return failure_text(status) + "; --force writes anyway";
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

Result<DatNames> load_dat_files(const CliOptions& options, FileSystem& fs) {
  DatNames names;
  for (const std::string& dat : options.dat_files)
    if (Status added = add_dat_file(names, dat, fs); !added) return added;
  return names;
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
  const Result<DatNames> dat_names = load_dat_files(options, fs);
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
      v.request, report, [&session](const LogLine& line) { session.log_line(line); },
      [&session] { return session.cancel_check(); }, fs, &session.scan_progress);
  return session.finish(result, report);
}

}  // namespace quorbel
