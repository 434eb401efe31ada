#include "cli/run_command.h"

#include <string>
#include <vector>

#include "cli/console_text.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/progress_line.h"
#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "frontend/closing_lines.h"
#include "frontend/folder_choice.h"
#include "frontend/request_paths.h"
#include "generate/build_run.h"
#include "platform/path.h"

namespace quorbel {

namespace {


// The request, or the message of a usage error.
struct Validation {
  BuildRequest request;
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

  std::u16string subpath;
  switch (choose_scan_folder(folder, root, PathRules::native(), fs, subpath)) {
    case FolderVerdict::not_found:
      v.error = shown + ": " + wide_to_utf8(strings[TEXT_FOLDER_NOT_FOUND]);
      return v;
    case FolderVerdict::outside:
      v.error = shown + ": " + wide_to_utf8(strings[TEXT_OUTSIDE_PROGRAM_FOLDER]) + " (--root " +
                wide_to_utf8(root) + ")";
      return v;
    case FolderVerdict::ok:
      break;
  }
  if (!set_request_paths(v.request, root, subpath)) {
    v.error = shown + ": path too long (in UTF-8 at most " +
              std::to_string(sizeof v.request.program_dir - 1) + " bytes for the root and " +
              std::to_string(sizeof v.request.scan_subpath - 1) + " for the folder below it)";
    return v;
  }
  v.request.opt_subfolders = options.subfolders;
  v.request.opt_check_signature = options.check_signature;
  v.request.opt_short_initial = options.short_initial;
  v.request.opt_update_list = options.update_list;
  v.request.opt_update_favourites = options.update_favourites;
  v.request.opt_preview = options.preview;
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

// What one run prints, fed by the builder's two callbacks.
class RunSession {
 public:
  RunSession(const CliOptions& options, Language language, const RunConsole& console)
      : options_(options),
        language_(language),
        console_(console),
        progress_(console.err_is_terminal && !options.json && !options.quiet ? console.err
                                                                              : nullptr) {}

  int log_line(const char* text) {
    std::string line = cp1252_to_utf8(text);
    if (options_.json) {
      log_.push_back(std::move(line));
    } else if (!options_.quiet) {
      progress_.clear();
      line += '\n';
      write_text(console_.out, line);
      std::fflush(console_.out);
    } else {
      // Quiet: only what went wrong reaches standard error.
      last_line_printed_ = line.starts_with("cannot write ");
      if (last_line_printed_) write_error(console_.err, line);
      last_line_ = std::move(line);
    }
    return 0;
  }

  int cancel_check() {
    if (progress_.enabled()) progress_.show(progress_text(language_, scan_progress));
    return console_.interrupted != nullptr && console_.interrupted() ? 1 : 0;
  }

  ScanProgress scan_progress;

  int finish(int result, const BuildReport& report) {
    progress_.clear();
    if (options_.json) {
      write_json(result, report);
    } else if (options_.quiet) {
      if (result != BUILD_OK && !last_line_printed_ && !last_line_.empty())
        write_error(console_.err, last_line_);
    } else if (result == BUILD_OK) {
      std::string text;
      for (const std::u16string& line : closing_lines(strings_for(language_), report, options_.preview))
        text += wide_to_utf8(line) + "\n";
      write_text(console_.out, text);
    }
    std::fflush(console_.out);
    return exit_code_for(result);
  }

 private:
  void write_json(int result, const BuildReport& report) {
    JsonWriter json;
    json.begin_object()
        .field("result", result)
        .field("roms_found", report.roms_found)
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
        .key("log")
        .begin_array();
    for (const std::string& line : log_) json.string(line);
    json.end_array().end_object();
    write_text(console_.out, json.text() + "\n");
  }

  const CliOptions& options_;
  Language language_;
  const RunConsole& console_;
  ProgressLine progress_;
  std::vector<std::string> log_;
  std::string last_line_;
  bool last_line_printed_ = false;
};

// The builder's callbacks carry an int only; a process runs one list build.
RunSession* active_session = nullptr;

int session_log_line(const char* text, int) { return active_session->log_line(text); }
int session_cancel_check(int) { return active_session->cancel_check(); }

}  // namespace

std::u16string launcher_root(const CliOptions& options) {
  std::u16string root = make_absolute(options.root.empty() ? current_directory() : options.root);
  while (root.size() > 1 && is_path_separator(root.back())) root.pop_back();
  return root;
}

int run_list_build(const CliOptions& options, Language language, const RunConsole& console,
                   FileSystem& fs) {
  const Validation v = validate(options, strings_for(language), fs);
  if (!v.error.empty()) {
    write_error(console.err, v.error);
    return EXIT_USAGE;
  }
  RunSession session(options, language, console);
  active_session = &session;
  BuildReport report;
  const int result =
      build_rom_list(v.request, report, session_log_line, session_cancel_check, 0, fs,
                     &session.scan_progress);
  active_session = nullptr;
  return session.finish(result, report);
}

}  // namespace quorbel
