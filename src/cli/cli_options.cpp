/*
 * Turns the program's arguments into a ParsedCommandLine and prints the usage from the same option
 * tables, so what is accepted and what the usage lists come from one place. Parser settles the
 * command from the leading words first, because that choice picks the table against which each
 * later option is matched. Values land in one shared result, through a member pointer for plain
 * flags and a switch for the rest, and the first error ends the walk. The language is settled in
 * two steps after that: resolve_language turns the parsed choice into a real language, and
 * strings_for expects that resolved value.
 */
#include "cli/cli_options.h"

#include <optional>
#include <string_view>

#include "common/program_version.h"
#include "list_builder/tidy_name_rule.h"

namespace quorbel {

namespace {

using A = OptionAction;
using O = CliOptions;

// The options named here stand in more than one table or are referred to by name, so a change to
// one reaches each command that takes it.
constexpr CliOption ROOT = {
    .name = "--root",
    .action = A::root,
    .value = "DIR",
    .help =
        "the program folder, which holds romList.lch and VRAX.FAV and to which every "
        "list path is relative (default: the current directory)"};
// The value text is only what the usage shows; the names really accepted are those of
// language_named, so the two have to change together.
constexpr CliOption LANG = {
    .name = "--lang",
    .action = A::lang,
    .value = "en|fr",
    .help =
        "language of the closing lines and of the messages (default: from LC_ALL, "
        "LC_MESSAGES or LANG); the names commands take it too"};
constexpr CliOption PREVIEW = {.name = "--preview",
                               .action = A::set,
                               .flag = &O::opt_preview,
                               .help = "do everything and report, but write nothing"};
constexpr CliOption KEEP_TAGS = {
    .name = "--keep-tags",
    .action = A::keep_tags,
    .value = "CLASSES",
    .help =
        "with --tidy-names: the tag classes that tidy names keep, any of region, language "
        "and version, separated by commas (--keep-tags region,version); given again, the "
        "classes add up",
    .repeats = true};
constexpr CliOption FORCE = {
    .name = "--force",
    .action = A::set,
    .flag = &O::force,
    .help =
        "write the new list even when it would remove every line of the old one, or lines "
        "beside images or folders that the file system left without an 8.3 name, or when "
        "the old list (or its .bak) cannot be read (without it nothing is written then, exit "
        "code 6)"};
constexpr CliOption JSON = {
    .name = "--json",
    .action = A::set,
    .flag = &O::json,
    .help = "print one JSON object: exit_code, error, the report and the log"};
// In the usage, repeats puts dots after the closing bracket: [--dat FILE]... It does not affect
// parsing; take_value is what makes a second FILE add to the first.
constexpr CliOption DAT = {
    .name = "--dat",
    .action = A::dat,
    .value = "FILE",
    .help =
        "name each image that the run adds to the list, and each name made from its file, "
        "after the game of a DAT file (Logiqx XML or ClrMamePro) whose rom has its size and "
        "CRC32 (and SHA-1 where given); may be given again: the first DAT that matches wins",
    .repeats = true};
// or_next joins this entry to the one after it in the usage: [--short-initial |
// --no-short-initial]. NO_SHORT_INITIAL must therefore follow it directly in each table, and an
// entry with or_next must not be a table's last, since add_usage goes on to the next entry without
// checking the end.
constexpr CliOption SHORT_INITIAL = {
    .name = "--short-initial", .action = A::short_initial, .or_next = true};
// Spelled like the option of a run but with another action: this one sets names_short_initial,
// while the entry in RUN_OPTIONS clears opt_short_initial.
constexpr CliOption NO_SHORT_INITIAL = {.name = "--no-short-initial",
                                        .action = A::no_short_initial};

// The only table whose help texts are printed, in this order, so each entry here needs one. The
// tables of the other commands show up in the usage lines alone.
constexpr CliOption RUN_OPTIONS[] = {
    ROOT,
    {.name = "--no-subfolders",
     .action = A::clear,
     .flag = &O::opt_subfolders,
     .help = "scan FOLDER only, not its sub-folders"},
    {.name = "--no-signature",
     .action = A::clear,
     .flag = &O::opt_check_signature,
     .help = "also take ROM images without the \"AB\" signature"},
    {.name = "--no-short-initial",
     .action = A::clear,
     .flag = &O::opt_short_initial,
     .help = "list each ROM under the initial of its name only, not under the initial of its "
             "8.3 name too"},
    {.name = "--no-update-list",
     .action = A::clear,
     .flag = &O::opt_update_list,
     .help = "ignore the existing romList.lch (its names are lost)"},
    {.name = "--no-favourites",
     .action = A::clear,
     .flag = &O::opt_update_favourites,
     .help = "leave VRAX.FAV as it is"},
    PREVIEW,
    {.name = "--tidy-names",
     .action = A::set,
     .flag = &O::opt_tidy_names,
     .help = "name each image new to the list by its tidy name (its file name without "
             "extension, \"_\" and tags) instead of its file name, and each name made from its "
             "file; typed names never change"},
    KEEP_TAGS,
    FORCE,
    JSON,
    DAT,
    LANG,
    {.name = "--quiet",
     .alias = "-q",
     .action = A::set,
     .flag = &O::quiet,
     .help = "print only the errors and the warnings of the launcher's limits"},
};
// Neither --root nor --lang is listed, so show answers both as unknown options. --all sets
// show_all here but tidy_all under names tidy.
constexpr CliOption SHOW_OPTIONS[] = {
    {.name = "--json", .action = A::set, .flag = &O::json},
    {.name = "--all", .action = A::set, .flag = &O::show_all},
};
// Without --json in this table, asks_for_json has to answer false for names export; giving the
// command that option means changing both.
constexpr CliOption EXPORT_OPTIONS[] = {
    ROOT,
    {.name = "--output", .action = A::output, .value = "FILE"},
    LANG,
};
constexpr CliOption IMPORT_OPTIONS[] = {
    ROOT,
    PREVIEW,
    {.name = "--yes", .alias = "-y", .action = A::set, .flag = &O::accept_spreadsheet_changes},
    SHORT_INITIAL,
    NO_SHORT_INITIAL,
    FORCE,
    JSON,
    LANG,
};
constexpr CliOption TIDY_OPTIONS[] = {
    ROOT,
    PREVIEW,
    {.name = "--all", .action = A::set, .flag = &O::tidy_all},
    KEEP_TAGS,
    DAT,
    SHORT_INITIAL,
    NO_SHORT_INITIAL,
    FORCE,
    JSON,
    LANG,
};

// The words that name a command in its usage and its errors.
std::string_view command_words(CliCommand command) {
  // The commands without words of their own fall through to the empty result, which take_option
  // reads as "leave out the command's name" in its message.
  switch (command) {
    case CliCommand::show:
      return "show";
    case CliCommand::names_export:
      return "names export";
    case CliCommand::names_import:
      return "names import";
    case CliCommand::names_tidy:
      return "names tidy";
    case CliCommand::run:
    case CliCommand::help:
    case CliCommand::version:
      break;
  }
  return {};
}

// The match is exact and minds case: "FR" and "fr_FR" are refused here, although a locale variable
// such as LANG may hold the latter.
std::optional<Language> language_named(std::string_view name) {
  if (name == "en") return Language::english;
  if (name == "fr") return Language::french;
  return std::nullopt;
}

// Walks the arguments; options may stand before and after the operands.
class Parser {
 public:
  // Only a view of the arguments is kept, so the caller's strings must outlive the parser.
  explicit Parser(std::span<const std::string> arguments) : arguments_(arguments) {}

  // Meant for one call per Parser, since the result and the position are members that are not
  // reset.
  ParsedCommandLine parse() {
    // Element 0 is the program's name. The walk starts at 1 for a run, at 2 after show and at 3
    // after names and its action.
    std::size_t first = 1;
    if (arguments_.size() > 1 && arguments_[1] == "show") {
      result_.options.command = CliCommand::show;
      first = 2;
    } else if (arguments_.size() > 1 && arguments_[1] == "names") {
      // With nothing after names the action is an empty view, which matches no branch and ends in
      // the error below. The start at 3 is then past the end, which the loops that use it
      // tolerate.
      const std::string_view action =
          arguments_.size() > 2 ? std::string_view(arguments_[2]) : std::string_view();
      first = 3;
      if (action == "export") {
        result_.options.command = CliCommand::names_export;
      } else if (action == "import") {
        result_.options.command = CliCommand::names_import;
      } else if (action == "tidy") {
        result_.options.command = CliCommand::names_tidy;
      } else if (action == "--help" || action == "-h") {
        result_.options.command = CliCommand::help;
        return result_;
      } else {
        result_.error = "names takes export, import or tidy";
      }
    }
    bool options_ended = false;
    // index_ is a member because take_option moves it on when an option's value is the next
    // argument. The test of the error ends the walk at the first mistake, so its message is not
    // replaced by a later one.
    for (index_ = first; index_ < arguments_.size() && result_.error.empty(); ++index_) {
      const std::string& argument = arguments_[index_];
      // Only the first "--" ends the options; a second one is an operand like any other.
      if (!options_ended && argument == "--") {
        // From here on even "--json" is a path, which is how a file whose name begins with a dash
        // can be given.
        options_ended = true;
      } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
        // Help and version leave before the checks below, so "show --help" does not complain of a
        // missing FILE. An earlier mistake still wins: "--bogus --help" is an error, "--help
        // --bogus" is help.
        if (!take_option(argument)) return result_;
      } else {
        take_operand(argument);
      }
    }
    // An empty path can stand for "not given" because take_operand refuses empty arguments.
    if (result_.error.empty() && result_.options.command == CliCommand::show &&
        result_.options.show_file.empty())
      result_.error = "show needs the FILE to print";
    if (result_.error.empty() && result_.options.command == CliCommand::names_import &&
        result_.options.names_file.empty())
      result_.error = "names import needs the FILE to read";
    // Checked after the walk so that --keep-tags may stand before --tidy-names. names tidy takes
    // --keep-tags by itself and is left out.
    if (result_.error.empty() && result_.options.command == CliCommand::run &&
        result_.options.keep_tags_given && !result_.options.opt_tidy_names)
      result_.error = "--keep-tags goes with --tidy-names";
    // The walk may have stopped before it reached --json, as in "--bogus --json", so the arguments
    // are searched again to give the error in the form that was asked for.
    if (!result_.error.empty()) result_.options.json = asks_for_json(first);
    return result_;
  }

 private:
  // Only the commands that take --json answer a usage error in JSON.
  bool asks_for_json(std::size_t first) const {
    // This tests the raw word, not just the command, because names with an unknown action sets no
    // command and would otherwise look like a run.
    if (arguments_.size() > 1 && arguments_[1] == "names" &&
        result_.options.command != CliCommand::names_import &&
        result_.options.command != CliCommand::names_tidy)
      return false;
    // The search compares whole arguments and does not know which are values: in "--root --json
    // --bogus" the folder's name counts as asking for JSON. What follows "--" is not looked at.
    for (std::size_t i = first; i < arguments_.size() && arguments_[i] != "--"; ++i)
      if (arguments_[i] == "--json") return true;
    return false;
  }

  // False once the parse is over (help, version).
  bool take_option(std::string_view argument) {
    CliOptions& options = result_.options;
    // Help and version stand in no table, so they work in each command; usage_text adds their two
    // rows by hand.
    if (argument == "--help" || argument == "-h") {
      options.command = CliCommand::help;
      return false;
    }
    if (argument == "--version") {
      options.command = CliCommand::version;
      return false;
    }
    for (const CliOption& option : options_of(options.command)) {
      if (argument == option.name || (!option.alias.empty() && argument == option.alias)) {
        // An empty value text is what marks an option as a flag. An entry with a value must have
        // an action that take_value handles, and one without must have one that take_flag handles,
        // or it is accepted and does nothing.
        if (option.value.empty()) {
          take_flag(option);
        } else if (index_ + 1 >= arguments_.size()) {
          result_.error = std::string(option.name) + " needs a value";
        } else {
          // The next argument is taken whatever it looks like: "--root --json" names a folder
          // "--json". The increment keeps the loop from reading it again as an option.
          take_value(option, arguments_[++index_]);
        }
        return true;
      }
      // The length test comes first so that the byte after the name exists, and the test for '='
      // keeps "--rootdir" from matching "--root". Aliases have no such form, and a flag with one,
      // as "--json=1", falls through to the unknown option.
      if (!option.value.empty() && argument.size() > option.name.size() &&
          argument.starts_with(option.name) && argument[option.name.size()] == '=') {
        // For "--lang=fr" the name has 6 bytes, so the value starts at 7. "--root=" passes an
        // empty value on, which take_value refuses.
        take_value(option, argument.substr(option.name.size() + 1));
        return true;
      }
    }
    const std::string_view words = command_words(options.command);
    result_.error = "unknown option" + (words.empty() ? "" : " for " + std::string(words)) + ": " +
                    std::string(argument);
    // True even for an unknown option: the error already set is what ends the loop.
    return true;
  }

  void take_flag(const CliOption& option) {
    CliOptions& options = result_.options;
    switch (option.action) {
      case OptionAction::set:
        // Each table entry with the action set or clear must name a flag, since the member pointer
        // is used without a check.
        options.*option.flag = true;
        break;
      case OptionAction::clear:
        options.*option.flag = false;
        break;
      case OptionAction::short_initial:
        // The two options write one field, so the last one given wins.
        options.names_short_initial = true;
        break;
      case OptionAction::no_short_initial:
        options.names_short_initial = false;
        break;
      case OptionAction::root:
      case OptionAction::output:
      case OptionAction::keep_tags:
      case OptionAction::dat:
      case OptionAction::lang:
        break;
    }
  }

  void take_value(const CliOption& option, std::string_view value) {
    CliOptions& options = result_.options;
    switch (option.action) {
      case OptionAction::root:
        if (value.empty())
          result_.error = "--root needs a folder";
        else
          options.program_dir = value;
        break;
      case OptionAction::output:
        if (value.empty())
          result_.error = "--output needs a file";
        else
          options.output_file = value;
        break;
      // The files are kept in the order given, which the rule that the first matching DAT wins
      // depends on. A second --root or --output replaces the first instead.
      case OptionAction::dat:
        if (value.empty())
          result_.error = "--dat needs a file";
        else
          options.dat_files.emplace_back(value);
        break;
      case OptionAction::keep_tags:
        // An empty list or an empty part, as in "region,", is refused, so a successful parse has
        // named at least one class.
        if (const std::optional<unsigned> keep = parse_keep_tags(std::string(value))) {
          // Given again, the classes add up, as --dat files do.
          options.tidy_keep_tags |= *keep;
          options.keep_tags_given = true;
        } else {
          result_.error =
              "--keep-tags takes region, language and version, separated by commas; given: '" +
              std::string(value) + "'";
        }
        break;
      case OptionAction::lang:
        if (const std::optional<Language> language = language_named(value))
          options.language = *language;
        else
          result_.error = "--lang takes en or fr, not '" + std::string(value) + "'";
        break;
      case OptionAction::set:
      case OptionAction::clear:
      case OptionAction::short_initial:
      case OptionAction::no_short_initial:
        break;
    }
  }

  void take_operand(const std::string& argument) {
    CliOptions& options = result_.options;
    // The commands without an operand are answered first, because the choice of a slot below would
    // take them for a run.
    if (options.command == CliCommand::names_export || options.command == CliCommand::names_tidy) {
      result_.error = std::string(command_words(options.command)) +
                      " takes no path; given: " + std::string(argument);
      return;
    }
    // Help and version end the walk before an operand can follow, so the last case is the run's
    // FOLDER.
    std::string& slot = options.command == CliCommand::show           ? options.show_file
                        : options.command == CliCommand::names_import ? options.names_file
                                                                      : options.folder;
    // The order of these tests matters. In "--quiet show list.lch" the word show has become the
    // FOLDER, and the second operand reveals the mistake; the general "one path only" would hide
    // the hint. With no second operand, show stays a folder.
    if (argument.empty())
      result_.error = "an empty argument is no path";
    else if (options.command == CliCommand::run && (slot == "show" || slot == "names"))
      result_.error = command_comes_first(slot, argument);
    else if (!slot.empty())
      result_.error = "one path only; also given: " + std::string(argument);
    else
      slot = argument;
  }

  // A command word taken for the FOLDER of a run, another operand after it.
  static std::string command_comes_first(std::string_view command, std::string_view next) {
    std::string line = "quorbel-cli show FILE [OPTIONS]";
    // A known action is repeated in the hint: "--json names tidy" suggests "quorbel-cli names tidy
    // [OPTIONS]". Any other word gives the three choices.
    if (command == "names")
      line = "quorbel-cli names " +
             (next == "export" || next == "import" || next == "tidy" ? std::string(next)
                                                                     : "export|import|tidy") +
             " [OPTIONS]";
    return std::string(command) + " comes first, before every option: " + line;
  }

  std::span<const std::string> arguments_;
  std::size_t index_ = 0;
  ParsedCommandLine result_;
};

// Takes "fr", "fr_CA" and "fr_FR.UTF-8" alike; a value shorter than two bytes gives a shorter view
// and so no match.
bool begins_with_fr(std::string_view value) { return value.substr(0, 2) == "fr"; }

}  // namespace

ParsedCommandLine parse_command_line(std::span<const std::string> arguments) {
  return Parser(arguments).parse();
}

// Parsing and usage both ask here, so a new command needs its table returned from this switch. The
// spans point at constants that last as long as the program.
std::span<const CliOption> options_of(CliCommand command) {
  switch (command) {
    case CliCommand::run:
      return RUN_OPTIONS;
    case CliCommand::show:
      return SHOW_OPTIONS;
    case CliCommand::names_export:
      return EXPORT_OPTIONS;
    case CliCommand::names_import:
      return IMPORT_OPTIONS;
    case CliCommand::names_tidy:
      return TIDY_OPTIONS;
    case CliCommand::help:
    case CliCommand::version:
      break;
  }
  return {};
}

namespace {

// Counted in bytes, without the newline, so the help's words should stay ASCII for the columns to
// hold.
constexpr std::size_t HELP_WIDTH = 78;

// The words, wrapped at HELP_WIDTH, every line after the first indented.
void add_wrapped(std::string& text, std::string_view first, std::span<const std::string> words,
                 std::size_t indent) {
  std::string line(first);
  for (const std::string& word : words) {
    // A line may fill the width exactly: 70 bytes and a word of 7 make 78 and stay together, a
    // word of 8 wraps. The second test keeps a line of bare indent from being printed when its
    // first word is too long; that word overruns instead.
    if (line.size() + 1 + word.size() > HELP_WIDTH && line.size() > indent) {
      text += line + "\n";
      line = std::string(indent, ' ') + word;
    } else {
      // A first part exactly as long as the indent is taken for a padded label, whose blanks
      // already separate it from the word.
      line += (line.size() == indent || line.empty() ? "" : " ") + word;
    }
  }
  text += line + "\n";
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    // The last word has no blank after it, so the end is held to the text's size; the step past it
    // then ends the loop.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    // Runs of blanks give empty pieces, which are dropped: "a  b" yields two words.
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// "  or:  quorbel-cli names import FILE [--root DIR] ...", from the table.
void add_usage(std::string& text, CliCommand command, std::string_view operand) {
  std::vector<std::string> items;
  const std::span<const CliOption> options = options_of(command);
  for (std::size_t i = 0; i < options.size(); ++i) {
    std::string item = "[";
    // The inner loop moves the same index on through the alternatives, so the outer one resumes
    // after the last of them.
    for (;; ++i) {
      item += options[i].name;
      if (!options[i].value.empty()) item += " " + std::string(options[i].value);
      if (!options[i].or_next) break;
      item += " | ";
    }
    // The index stands on the last alternative here, so it is that entry's repeats that counts for
    // the whole group.
    item += options[i].repeats ? "]..." : "]";
    items.push_back(std::move(item));
  }
  std::string first = "  or:  quorbel-cli " + std::string(command_words(command));
  if (!operand.empty()) first += " " + std::string(operand);
  // Each bracketed item goes in as one word, blanks included, so no line breaks inside it. The
  // prefix has 19 bytes, which sets the following lines at 21.
  add_wrapped(text, first, items, std::string_view("  or:  quorbel-cli ").size() + 2);
}

// "  --root DIR          the program folder, ...": the option's words
// beside it, or below it when it takes the room.
void add_option_help(std::string& text, const CliOption& option) {
  constexpr std::size_t COLUMN = 22;
  std::string label = "  ";
  if (!option.alias.empty()) label += std::string(option.alias) + ", ";
  label += option.name;
  if (!option.value.empty()) label += " " + std::string(option.value);
  // At least two blanks must part the label from its help. "  --no-short-initial" has 20 bytes and
  // just fits beside it; "  --keep-tags CLASSES" has 21 and gets a line of its own.
  if (label.size() + 2 > COLUMN) {
    text += label + "\n";
    label.clear();
  }
  // This pads a short label to the column or, after the label was cleared, makes the blank start
  // of the line below it.
  label.resize(COLUMN, ' ');
  add_wrapped(text, label, words_of(option.help), COLUMN);
}

}  // namespace

std::string usage_text() {
  std::string text = "Usage: quorbel-cli [OPTIONS] [FOLDER]\n";
  add_usage(text, CliCommand::show, "FILE");
  add_usage(text, CliCommand::names_export, {});
  add_usage(text, CliCommand::names_import, "FILE");
  add_usage(text, CliCommand::names_tidy, {});
  text +=
      "\n"
      "Builds the launcher's romList.lch from the ROM images (*.rom) in FOLDER and\n"
      "points VRAX.FAV at the same ROMs again. FOLDER must lie inside the root;\n"
      "by default it is the root's ROMS folder when there is one, else the root.\n"
      "A relative FOLDER that is no folder from the current directory is taken\n"
      "from the root. Without FOLDER and --root, the current directory must hold\n"
      "ROMS or romList.lch. The command word (show, names) comes first, before\n"
      "every option; a FOLDER of that name is given as ./show or after --.\n"
      "\n"
      "Options:\n";
  for (const CliOption& option : RUN_OPTIONS) add_option_help(text, option);
  // These rows are padded by hand to the column of 22 that add_option_help uses, and must follow
  // it if it moves.
  text +=
      "  -h, --help          print this help and exit\n"
      "  --version           print the version and exit\n";
  // The options of show and the names commands are explained only in this prose, so a change to
  // their tables has to be carried over here by hand.
  text +=
      "\n"
      "show FILE prints a romList.lch or VRAX.FAV file; the sections without lines\n"
      "share one line unless --all is given; with --json as JSON.\n"
      "\n"
      "names export writes the list's display names as CSV (UTF-8,\n"
      "path,size_kib,name,file) to FILE or standard output; names import sets the\n"
      "names of such a CSV, edited in a spreadsheet, and writes romList.lch and\n"
      "VRAX.FAV again as a run does, under the 8.3 initial too where the list has\n"
      "such lines; it refuses names that look changed by the spreadsheet (a number,\n"
      "a date, a formula's result) unless --yes is given;\n"
      "names tidy gives the lines whose name is still their file's own name (every\n"
      "line with --all) the tidy name of that file, as --tidy-names does, and\n"
      "writes them in the same way; with --dat, the tidy name of the title that\n"
      "a DAT gives the file. Both keep a .bak whose names cannot be read unless\n"
      "--force is given (exit code 6).\n"
      "\n"
      "Output: the log and the closing lines (or the JSON object) go to standard\n"
      "output; every failure is also said on standard error, as one line\n"
      "\"quorbel-cli: MESSAGE\" with the system's reason where there is one.\n"
      "\n"
      "Exit codes:\n"
      "  0    done; also a preview, even of a run, names import or names tidy\n"
      "       that would be refused for real (exit code 6 or 8): it closes with\n"
      "       \"A real run would end with exit code N: ...\" and JSON's real_run\n"
      "       gives them.\n"
      "       A preview that cannot be made at all (FOLDER not found, a DAT file\n"
      "       or a names file that cannot be used, too many entries) is no run\n"
      "       that would fail: it exits with the code of what stops it\n"
      "  1    the folder to scan or the root (names export: the list) was not\n"
      "       found, may not be read, or has no 8.3 name; show: the file cannot be\n"
      "       read, is damaged or is foreign\n"
      "  2    usage error (also: no program folder named, a root one folder below\n"
      "       the program folder, FOLDER outside the root)\n"
      "  3    out of memory\n"
      "  4    too many entries (over 65535 lines)\n"
      "  5    romList.lch could not be written\n"
      "  6    refused: the run would remove every line of the old list, or lines\n"
      "       beside images or folders that the file system left without an 8.3\n"
      "       name, or the old list or its .bak cannot be read (--force does it\n"
      "       anyway)\n"
      "  7    standard output could not be written\n"
      "  8    the names file given to names import has errors, changes that look\n"
      "       like a spreadsheet's, or rows written for another file than the card\n"
      "       holds (nothing written)\n"
      "  9    another run is writing this card (nothing written)\n"
      "  10   romList.lch was written, VRAX.FAV could not be\n"
      "  11   a file the command was asked to write (names export --output) could\n"
      "       not be written\n"
      "  12   a DAT file (--dat) cannot be used: missing, unreadable or malformed\n"
      "       (nothing written)\n"
      "  130  interrupted (Ctrl-C)\n";
  return text;
}

// The pieces are joined as adjacent literals before the program runs, so each macro used here must
// expand to a string literal.
std::string version_text() {
  // Each line a sentence: the man page's COPYRIGHT section runs them together.
  return "quorbel-cli (" QUORBEL_PRODUCT_NAME ") " QUORBEL_VERSION "\n" QUORBEL_COPYRIGHT
         ".\n"
         "License " QUORBEL_LICENSE_NAME ": the " QUORBEL_LICENSE_NAME
         " License <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

Language resolve_language(Language chosen, const EnvironmentLookup& environment,
                          bool system_prefers_french) {
  if (chosen != Language::from_environment) return chosen;
  // The order is the precedence of the locale variables. The first one that is set and not empty
  // decides alone: with LC_ALL=de_DE the answer is English even if LANG is fr_FR.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0')
      return begins_with_fr(value) ? Language::french : Language::english;
  }
  // The system's preference counts only when all three variables are unset or empty.
  return system_prefers_french ? Language::french : Language::english;
}

// Anything but French gives the English strings, an unresolved from_environment too, so
// resolve_language has to come first.
const UiStrings& strings_for(Language resolved) {
  return resolved == Language::french ? UI_STRINGS_FRENCH : UI_STRINGS_ENGLISH;
}

}  // namespace quorbel
