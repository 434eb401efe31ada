// The command line of quorbel-cli, parsed into what the commands need.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "list_builder/build_request.h"
#include "frontend/ui_strings.h"

namespace quorbel {

enum class CliCommand { run, show, names_export, names_import, names_tidy, help, version };
enum class Language { from_environment, english, french };

// The options of a run (the window's boxes) and what only the command line has.
struct CliOptions : BuildOptions {
  CliCommand command = CliCommand::run;
  std::string program_dir;  // --root; empty: the current directory
  std::string folder;       // empty: program_dir/ROMS when it is a folder, else program_dir
  std::string show_file;    // for show
  std::string names_file;   // for names import: the CSV to read
  std::string output_file;  // for names export; empty: standard output
  // names import: lines under the 8.3 initial too or not; none: as the list has them
  std::optional<bool> names_short_initial;
  bool accept_spreadsheet_changes = false;  // names import --yes
  std::vector<std::string> dat_files;       // a run's --dat FILEs, in their order
  bool keep_tags_given = false;
  bool tidy_all = false;  // names tidy: typed names too
  bool force = false;     // write even a list that drops every line of the old one
  bool json = false;
  bool show_all = false;  // show: every section, also the empty ones
  bool quiet = false;
  Language language = Language::from_environment;
};

// What an option does to the options parsed.
enum class OptionAction {
  set,               // flag becomes true
  clear,             // flag becomes false
  short_initial,     // names_short_initial becomes true
  no_short_initial,  // names_short_initial becomes false
  root,              // the values: each has its own checks
  output,
  keep_tags,
  dat,
  lang,
};

// One option of a command: how it is parsed, and how --help, the man page
// (help2man reads --help), README's table and the bash completion give it.
struct CliOption {
  std::string_view name = {};   // "--quiet"
  std::string_view alias = {};  // "-q"; empty when none
  OptionAction action = OptionAction::set;
  bool CliOptions::*flag = nullptr;  // for set and clear
  std::string_view value = {};       // what the value is, in the usage ("DIR"); empty for none
  std::string_view help = {};  // the words of --help's Options; empty where only the usage shows it
  bool repeats = false;        // may be given again: "[--dat FILE]..."
  bool or_next = false;        // in the usage with the next one: "[--a | --b]"
};

// The options of each command, in the order of --help. Every command also
// takes --help (-h) and --version, which end the parse.
std::span<const CliOption> options_of(CliCommand command);

struct ParsedCommandLine {
  CliOptions options;
  std::string error;  // UTF-8; not empty for a usage error
};

// arguments[0] is the program name. On a usage error the options hold what
// was understood before it, and json is set when "--json" stands anywhere
// among the options, so that the error can be given as JSON too.
ParsedCommandLine parse_command_line(std::span<const std::string> arguments);

std::string usage_text();
// What --version prints: the version, the copyright line and the licence.
std::string version_text();

// Looks up an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// English or French: the option when given, else French when LC_ALL,
// LC_MESSAGES or LANG, the first of them that is set and not empty, begins
// with "fr", else the system's own language when none of them is set.
Language resolve_language(Language chosen, const EnvironmentLookup& environment,
                          bool system_prefers_french);

const UiStrings& strings_for(Language resolved);

}  // namespace quorbel
