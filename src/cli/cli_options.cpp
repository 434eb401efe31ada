#include "cli/cli_options.h"

#include <optional>
#include <string_view>

#include "common/program_version.h"
#include "list_builder/tidy_name_rule.h"

namespace quorbel {

namespace {

struct Flag {
  std::string_view name;
  bool CliOptions::*member;
  bool value;
};

constexpr Flag FLAGS[] = {
    {"--no-subfolders", &CliOptions::opt_subfolders, false},
    {"--no-signature", &CliOptions::opt_check_signature, false},
    {"--no-short-initial", &CliOptions::opt_short_initial, false},
    {"--no-update-list", &CliOptions::opt_update_list, false},
    {"--no-favourites", &CliOptions::opt_update_favourites, false},
    {"--preview", &CliOptions::opt_preview, true},
    {"--tidy-names", &CliOptions::opt_tidy_names, true},
    {"--force", &CliOptions::force, true},
    {"--json", &CliOptions::json, true},
    {"-q", &CliOptions::quiet, true},
    {"--quiet", &CliOptions::quiet, true},
};

std::optional<Language> language_named(std::string_view name) {
  if (name == "en") return Language::english;
  if (name == "fr") return Language::french;
  return std::nullopt;
}

// Walks the arguments; options may stand before and after the operands.
class Parser {
 public:
  explicit Parser(std::span<const std::string> arguments) : arguments_(arguments) {}

  ParsedCommandLine parse() {
    std::size_t first = 1;
    if (arguments_.size() > 1 && arguments_[1] == "show") {
      result_.options.command = CliCommand::show;
      first = 2;
    } else if (arguments_.size() > 1 && arguments_[1] == "names") {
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
    for (index_ = first; index_ < arguments_.size() && result_.error.empty(); ++index_) {
      const std::string& argument = arguments_[index_];
      if (!options_ended && argument == "--") {
        options_ended = true;
      } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
        if (!take_option(argument)) return result_;
      } else {
        take_operand(argument);
      }
    }
    if (result_.error.empty() && result_.options.command == CliCommand::show &&
        result_.options.show_file.empty())
      result_.error = "show needs the FILE to print";
    if (result_.error.empty() && result_.options.command == CliCommand::names_import &&
        result_.options.names_file.empty())
      result_.error = "names import needs the FILE to read";
    if (result_.error.empty() && result_.options.command == CliCommand::run &&
        result_.options.keep_tags_given && !result_.options.opt_tidy_names)
      result_.error = "--keep-tags goes with --tidy-names";
    if (!result_.error.empty()) result_.options.json = asks_for_json(first);
    return result_;
  }

 private:
  // Only the commands that take --json answer a usage error in JSON.
  bool asks_for_json(std::size_t first) const {
    if (arguments_.size() > 1 && arguments_[1] == "names" &&
        result_.options.command != CliCommand::names_import &&
        result_.options.command != CliCommand::names_tidy)
      return false;
    for (std::size_t i = first; i < arguments_.size() && arguments_[i] != "--"; ++i)
      if (arguments_[i] == "--json") return true;
    return false;
  }

  // False once the parse is over (help, version).
  bool take_option(std::string_view argument) {
    CliOptions& options = result_.options;
    if (argument == "--help" || argument == "-h") {
      options.command = CliCommand::help;
      return false;
    }
    if (argument == "--version") {
      options.command = CliCommand::version;
      return false;
    }
    if (options.command == CliCommand::show) {
      if (argument == "--json")
        options.json = true;
      else if (argument == "--all")
        options.show_all = true;
      else
        result_.error = "unknown option for show: " + std::string(argument);
      return true;
    }
    if (is_names_command(options.command)) {
      take_names_option(argument);
      return true;
    }
    for (const Flag& flag : FLAGS) {
      if (argument == flag.name) {
        options.*flag.member = flag.value;
        return true;
      }
    }
    if (take_root(argument) || take_keep_tags(argument)) return true;
    if (take_dat(argument) || take_language(argument)) return true;
    if (result_.error.empty()) result_.error = "unknown option: " + std::string(argument);
    return true;
  }

  // True when argument is --lang: its language is taken, or the error set.
  bool take_language(std::string_view argument) {
    std::optional<std::string> name = option_value(argument, "--lang");
    if (!name) return false;
    if (std::optional<Language> language = language_named(*name))
      result_.options.language = *language;
    else
      result_.error = "--lang takes en or fr, not '" + std::string(*name) + "'";
    return true;
  }

  static bool is_names_command(CliCommand command) {
    return command == CliCommand::names_export || command == CliCommand::names_import ||
           command == CliCommand::names_tidy;
  }

  void take_names_option(std::string_view argument) {
    CliOptions& options = result_.options;
    const bool importing = options.command == CliCommand::names_import;
    if (take_root(argument) || take_language(argument)) return;
    if (options.command == CliCommand::names_tidy) {
      if (argument == "--preview")
        options.opt_preview = true;
      else if (argument == "--all")
        options.tidy_all = true;
      else if (argument == "--no-short-initial")
        options.names_short_initial = false;
      else if (argument == "--short-initial")
        options.names_short_initial = true;
      else if (argument == "--json")
        options.json = true;
      else if (argument == "--force")
        options.force = true;
      else if (!take_keep_tags(argument) && !take_dat(argument) && result_.error.empty())
        result_.error = "unknown option for names tidy: " + std::string(argument);
      return;
    }
    if (importing) {
      if (argument == "--preview")
        options.opt_preview = true;
      else if (argument == "--no-short-initial")
        options.names_short_initial = false;
      else if (argument == "--short-initial")
        options.names_short_initial = true;
      else if (argument == "--yes" || argument == "-y")
        options.accept_spreadsheet_changes = true;
      else if (argument == "--json")
        options.json = true;
      else if (argument == "--force")
        options.force = true;
      else if (result_.error.empty())
        result_.error = "unknown option for names import: " + std::string(argument);
      return;
    }
    if (std::optional<std::string> output = option_value(argument, "--output")) {
      if (output->empty())
        result_.error = "--output needs a file";
      else
        options.output_file = *output;
    } else if (result_.error.empty()) {
      result_.error = "unknown option for names export: " + std::string(argument);
    }
  }

  // True when argument is --keep-tags: its classes are taken, or the error set.
  bool take_keep_tags(std::string_view argument) {
    std::optional<std::string> value = option_value(argument, "--keep-tags");
    if (!value) return false;
    const std::optional<unsigned> keep = parse_keep_tags(*value);
    if (keep) {
      // Given again, the classes add up, as --dat files do.
      result_.options.tidy_keep_tags |= *keep;
      result_.options.keep_tags_given = true;
    } else if (result_.error.empty()) {
      result_.error = "--keep-tags takes region, language and version, separated by commas; given: '" +
                      std::string(*value) + "'";
    }
    return true;
  }

  // True when argument is --dat: its file is added, or the error set.
  bool take_dat(std::string_view argument) {
    std::optional<std::string> value = option_value(argument, "--dat");
    if (!value) return false;
    if (value->empty())
      result_.error = "--dat needs a file";
    else
      result_.options.dat_files.push_back(*value);
    return true;
  }

  // True when argument is --root: its value is taken, or the error set.
  bool take_root(std::string_view argument) {
    std::optional<std::string> value = option_value(argument, "--root");
    if (!value) return false;
    if (value->empty())
      result_.error = "--root needs a folder";
    else
      result_.options.program_dir = *value;
    return true;
  }

  // The value of "--name VALUE" or "--name=VALUE" when argument is that option.
  std::optional<std::string> option_value(std::string_view argument,
                                             std::string_view name) {
    if (argument == name) {
      if (index_ + 1 >= arguments_.size()) {
        result_.error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return arguments_[++index_];
    }
    if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
        argument[name.size()] == '=')
      return std::string(argument.substr(name.size() + 1));
    return std::nullopt;
  }

  void take_operand(const std::string& argument) {
    CliOptions& options = result_.options;
    if (options.command == CliCommand::names_export || options.command == CliCommand::names_tidy) {
      result_.error = std::string(options.command == CliCommand::names_export ? "names export"
                                                                             : "names tidy") +
                      " takes no path; given: " + std::string(argument);
      return;
    }
    std::string& slot = options.command == CliCommand::show           ? options.show_file
                           : options.command == CliCommand::names_import ? options.names_file
                                                                          : options.folder;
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

bool begins_with_fr(std::string_view value) { return value.substr(0, 2) == "fr"; }

}  // namespace

ParsedCommandLine parse_command_line(std::span<const std::string> arguments) {
  return Parser(arguments).parse();
}

std::string usage_text() {
  return "Usage: quorbel-cli [OPTIONS] [FOLDER]\n"
         "  or:  quorbel-cli show FILE [--json] [--all]\n"
         "  or:  quorbel-cli names export [--root DIR] [--output FILE] [--lang en|fr]\n"
         "  or:  quorbel-cli names import FILE [--root DIR] [--preview] [--yes]\n"
         "                           [--short-initial | --no-short-initial] [--force] [--json]\n"
         "                           [--lang en|fr]\n"
         "  or:  quorbel-cli names tidy [--root DIR] [--preview] [--all] [--keep-tags CLASSES] [--dat FILE]\n"
         "                  [--short-initial | --no-short-initial] [--force] [--json] [--lang en|fr]\n"
         "\n"
         "Builds the launcher's romList.lch from the ROM images (*.rom) in FOLDER and\n"
         "points VRAX.FAV at the same ROMs again. FOLDER must lie inside the root;\n"
         "by default it is the root's ROMS folder when there is one, else the root.\n"
         "A relative FOLDER that is no folder from the current directory is taken\n"
         "from the root. Without FOLDER and --root, the current directory must hold\n"
         "ROMS or romList.lch. The command word (show, names) comes first, before\n"
         "every option; a FOLDER of that name is given as ./show or after --.\n"
         "\n"
         "Options:\n"
         "  --root DIR          the program folder, which holds romList.lch and\n"
         "                      VRAX.FAV and to which every list path is relative\n"
         "                      (default: the current directory)\n"
         "  --no-subfolders     scan FOLDER only, not its sub-folders\n"
         "  --no-signature      also take ROM images without the \"AB\" signature\n"
         "  --no-short-initial  list each ROM under the initial of its name only,\n"
         "                      not under the initial of its 8.3 name too\n"
         "  --no-update-list    ignore the existing romList.lch (its names are lost)\n"
         "  --no-favourites     leave VRAX.FAV as it is\n"
         "  --preview           do everything and report, but write nothing\n"
         "  --tidy-names        name each image new to the list by its tidy name\n"
         "                      (its file name without extension, \"_\" and tags)\n"
         "                      instead of its file name; names kept from the old\n"
         "                      list never change\n"
         "  --keep-tags CLASSES\n"
         "                      with --tidy-names: the tag classes that tidy names\n"
         "                      keep, any of region, language and version,\n"
         "                      separated by commas (--keep-tags region,version);\n"
         "                      given again, the classes add up\n"
         "  --force             write the new list even when it would remove every\n"
         "                      line of the old one, or lines beside images or\n"
         "                      folders that the file system left without an 8.3\n"
         "                      name, or when the old list (or its .bak) cannot be\n"
         "                      read (without it nothing is written then, exit\n"
         "                      code 6)\n"
         "  --json              print one JSON object: exit_code, error, the report\n"
         "                      and the log\n"
         "  --dat FILE          name each image that the run adds to the list after the\n"
         "                      game of a DAT file (Logiqx XML or ClrMamePro) whose\n"
         "                      rom has its size and CRC32 (and SHA-1 where given);\n"
         "                      may be given again: the first DAT that matches wins\n"
         "  --lang en|fr        language of the closing lines and of the messages\n"
         "                      (default: from LC_ALL, LC_MESSAGES or LANG); the\n"
         "                      names commands take it too\n"
         "  -q, --quiet         print only the errors and the warnings of the\n"
         "                      launcher's limits\n"
         "  --help, --version\n"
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
         "  2    usage error (also: no card named, a root one folder below the card's,\n"
         "       FOLDER outside the root)\n"
         "  3    out of memory\n"
         "  4    too many entries (over 65535 lines)\n"
         "  5    romList.lch could not be written\n"
         "  6    refused: the run would remove every line of the old list, or lines\n"
         "       beside images or folders that the file system left without an 8.3\n"
         "       name, or the old list or its .bak cannot be read (--force does it\n"
         "       anyway)\n"
         "  7    standard output could not be written\n"
         "  8    the names file given to names import has errors, or changes that look\n"
         "       like a spreadsheet's (nothing written)\n"
         "  9    another run is writing this card (nothing written)\n"
         "  10   romList.lch was written, VRAX.FAV could not be\n"
         "  11   a file the command was asked to write (names export --output) could\n"
         "       not be written\n"
         "  12   a DAT file (--dat) cannot be used: missing, unreadable or malformed\n"
         "       (nothing written)\n"
         "  130  interrupted (Ctrl-C)\n";
}

std::string version_text() {
  // Each line a sentence: the man page's COPYRIGHT section runs them together.
  return "quorbel-cli (" QUORBEL_PRODUCT_NAME ") " QUORBEL_VERSION "\n" QUORBEL_COPYRIGHT ".\n"
         "License " QUORBEL_LICENSE_NAME ": the " QUORBEL_LICENSE_NAME
         " License <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

Language resolve_language(Language chosen, const EnvironmentLookup& environment,
                          bool system_prefers_french) {
  if (chosen != Language::from_environment) return chosen;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0')
      return begins_with_fr(value) ? Language::french : Language::english;
  }
  return system_prefers_french ? Language::french : Language::english;
}

const UiStrings& strings_for(Language resolved) {
  return resolved == Language::french ? UI_STRINGS_FRENCH : UI_STRINGS_ENGLISH;
}

}  // namespace quorbel
