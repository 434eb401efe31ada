// quorbel-cli: builds the launcher's list from the command line.
#include <cstdio>
#include <cstdlib>

#include "cli/cli_options.h"
#include "cli/console_text.h"
#include "cli/exit_codes.h"
#include "cli/names_command.h"
#include "cli/run_command.h"
#include "cli/show_command.h"
#include "platform/console.h"

namespace quorbel {

int console_main(std::vector<std::u16string> arguments) {
  const ParsedCommandLine parsed = parse_command_line(arguments);
  if (!parsed.error.empty()) {
    write_error(stderr, parsed.error);
    write_text(stderr, "Try 'quorbel-cli --help' for more information.\n");
    return EXIT_USAGE;
  }
  const CliOptions& options = parsed.options;
  switch (options.command) {
    case CliCommand::help:
      write_text(stdout, usage_text());
      return EXIT_DONE;
    case CliCommand::version:
      write_text(stdout, version_text());
      return EXIT_DONE;
    case CliCommand::show:
      return show_launcher_file(options.show_file, options.json, stdout, stderr);
    case CliCommand::names_export:
      // The CSV's CR LF stay as they are.
      set_binary_output(stdout);
      return export_names_command(options, stdout, stderr);
    case CliCommand::names_import:
      return import_names_command(options, stdout, stderr);
    case CliCommand::run:
      break;
  }
  const Language language =
      resolve_language(options.language, [](const char* name) { return std::getenv(name); },
                       system_language_is_french());
  install_interrupt_handler();
  RunConsole console;
  console.err_is_terminal = stderr_is_terminal();
  console.interrupted = interrupt_requested;
  return run_list_build(options, language, console);
}

}  // namespace quorbel
