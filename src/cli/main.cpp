// quorbel-cli: builds the launcher's list from the command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/cli_options.h"
#include "cli/console_text.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/names_command.h"
#include "cli/run_command.h"
#include "cli/run_report_json.h"
#include "cli/show_command.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/process_memory.h"

namespace quorbel {

namespace {

int run_command(const CliOptions& options, FileSystem& fs) {
  const Language language = resolve_language(
      options.language, [](const char* name) { return std::getenv(name); },
      system_prefers_french());
  switch (options.command) {
    case CliCommand::help:
      write_text(stdout, usage_text());
      return EXIT_DONE;
    case CliCommand::version:
      write_text(stdout, version_text());
      return EXIT_DONE;
    case CliCommand::show:
      return show_launcher_file(options.show_file, {options.json, options.show_all}, stdout, stderr,
                                fs);
    case CliCommand::names_export:
      // The CSV's CR LF stay as they are.
      set_binary_output(stdout);
      return export_names_command(options, language, stdout, stdout_is_terminal(), stderr, fs);
    case CliCommand::names_import:
      return import_names_command(options, language, stdout, stderr, fs);
    case CliCommand::names_tidy:
      return tidy_names_command(options, language, stdout, stderr, fs);
    case CliCommand::run:
      break;
  }
  install_interrupt_handler();
  RunConsole console;
  console.err_is_terminal = stderr_is_terminal();
  console.err_columns = console.err_is_terminal ? stderr_columns() : 0;
  console.interrupted = interrupt_requested;
  return run_list_build(options, language, console, fs);
}

// A command's exit code once its output is known to have reached standard
// output whole. A reader that went away (a closed pipe) is said nowhere: the
// command has done its job, and only the exit code tells. The commands leave
// their last bytes to this flush, so that its failure gives the reason.
int with_output_checked(int exit_code) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && std::ferror(stdout) == 0) return exit_code;
  const int reason = flushed ? 0 : errno;
  if (reason != EPIPE && !stream_reader_gone(stdout)) {
    std::string message = "cannot write to standard output";
    if (reason != 0) message += std::string(": ") + std::strerror(reason);
    write_error(stderr, message);
  }
  return exit_code == EXIT_DONE ? EXIT_OUTPUT_FAILED : exit_code;
}

// The program with every argument as console_arguments gives it, the program
// name first, on that file system; its result is the exit code.
int cli_main(const std::vector<std::string>& arguments, FileSystem& fs) {
  const ParsedCommandLine parsed = parse_command_line(arguments);
  // Made now: once memory is gone nothing more can be made.
  static const std::string run_json_on_exhaustion =
      run_report_json(OUT_OF_MEMORY_EXIT, "out of memory", std::nullopt, BuildReport{}, {});
  static const std::string other_json_on_exhaustion = [] {
    JsonWriter json;
    begin_result_object(json, OUT_OF_MEMORY_EXIT, "out of memory").end_object();
    return json.text() + "\n";
  }();
  const char* json_on_exhaustion = parsed.options.command == CliCommand::run
                                       ? run_json_on_exhaustion.c_str()
                                       : other_json_on_exhaustion.c_str();
  set_out_of_memory_messages("quorbel-cli: out of memory\n",
                             parsed.options.json ? json_on_exhaustion : nullptr);
  if (!parsed.error.empty()) {
    const std::string error = parsed.error + " (see 'quorbel-cli --help')";
    write_error(stderr, error);
    // In the shape of the command's own JSON where it has one, else the two
    // fields that every JSON object of the program begins with.
    if (parsed.options.json && parsed.options.command == CliCommand::run) {
      write_text(stdout, run_report_json(EXIT_USAGE, error, std::nullopt, BuildReport{}, {}));
    } else if (parsed.options.json) {
      JsonWriter json;
      begin_result_object(json, EXIT_USAGE, error).end_object();
      write_text(stdout, json.text() + "\n");
    }
    return with_output_checked(EXIT_USAGE);
  }
  return with_output_checked(run_command(parsed.options, fs));
}

}  // namespace

}  // namespace quorbel

int main(int argc, char** argv) {
  quorbel::keep_freed_memory();
  const quorbel::ConsoleSession console;
  return quorbel::cli_main(quorbel::console_arguments(argc, argv), quorbel::os_file_system());
}
