/*
 * Checks that command lines parse into the expected options, error texts and language. The parser
 * tests go through one helper, which puts a program name in front of the words and hands them to
 * parse_command_line; they then read the options and the error text that come back together. One
 * test walks the tables from options_of and tries the options of each command on the others, so a
 * table and the parser cannot drift apart unnoticed. The language tests hand resolve_language a
 * lookup of their own in place of the real environment variables.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "list_builder/tidy_name_rule.h"

namespace quorbel {
namespace {

// The vector is taken by value, so inserting the program name changes a copy and a caller can pass
// the same row of a table twice. Without that first element the parser would take the first real
// word for the program name.
ParsedCommandLine parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quorbel-cli");
  return parse_command_line(arguments);
}

TEST(CommandLine, DefaultsAreTheWindowsBoxes) {
  const ParsedCommandLine parsed = parse({});
  // An assertion that stops the test: after a usage error the options hold just what was
  // understood before it, so checks on them would mislead.
  ASSERT_EQ(parsed.error, "");
  const CliOptions& o = parsed.options;
  EXPECT_EQ(o.command, CliCommand::run);
  EXPECT_TRUE(o.opt_subfolders && o.opt_check_signature && o.opt_short_initial &&
              o.opt_update_list && o.opt_update_favourites);
  EXPECT_FALSE(o.opt_preview || o.force || o.json || o.quiet || o.show_all);
  EXPECT_TRUE(o.program_dir.empty());
  EXPECT_TRUE(o.folder.empty());
  EXPECT_EQ(o.language, Language::from_environment);
}

TEST(CommandLine, EachFlagChangesItsOwnOptionOnly) {
  using Member = bool CliOptions::*;
  // Pairs each flag with the member it must flip. The "--no-" flags start from true and the others
  // from false; -q and --quiet share one member.
  const std::pair<std::string, Member> flags[] = {
      {"--no-subfolders", &CliOptions::opt_subfolders},
      {"--no-signature", &CliOptions::opt_check_signature},
      {"--no-short-initial", &CliOptions::opt_short_initial},
      {"--no-update-list", &CliOptions::opt_update_list},
      {"--no-favourites", &CliOptions::opt_update_favourites},
      {"--preview", &CliOptions::opt_preview},
      {"--tidy-names", &CliOptions::opt_tidy_names},
      {"--force", &CliOptions::force},
      {"--json", &CliOptions::json},
      {"-q", &CliOptions::quiet},
      {"--quiet", &CliOptions::quiet},
  };
  // The members compared after each flag. show_all has no row in the table above because a run
  // refuses --all, but it is watched here so that no flag sets it by accident. A new flag needs a
  // row above and its member here, or a side effect on it goes unseen.
  const Member all[] = {&CliOptions::opt_subfolders,
                        &CliOptions::opt_check_signature,
                        &CliOptions::opt_short_initial,
                        &CliOptions::opt_update_list,
                        &CliOptions::opt_update_favourites,
                        &CliOptions::opt_preview,
                        &CliOptions::force,
                        &CliOptions::json,
                        &CliOptions::quiet,
                        &CliOptions::show_all,
                        &CliOptions::opt_tidy_names};
  const CliOptions defaults;
  for (const auto& [flag, member] : flags) {
    const ParsedCommandLine parsed = parse({flag});
    ASSERT_EQ(parsed.error, "");
    for (Member other : all) {
      // The flag's own member must be the opposite of its default and the others must equal
      // theirs. With --no-subfolders, opt_subfolders goes from true to false while opt_preview
      // stays false; with --preview, opt_preview becomes true and opt_subfolders stays true.
      const bool expected = other == member ? !(defaults.*other) : defaults.*other;
      EXPECT_EQ(parsed.options.*other, expected);
    }
  }
}

TEST(CommandLine, RootLanguageAndFolderInAnyOrder) {
  // The path comes before the options here, so an operand must not end the parsing of options.
  // --root takes its value from the next argument and --lang from after the "=".
  const ParsedCommandLine parsed =
      parse({"ROMS/Games", "--root", "/card", "--lang=fr", "--preview"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.folder, "ROMS/Games");
  EXPECT_EQ(parsed.options.program_dir, "/card");
  EXPECT_EQ(parsed.options.language, Language::french);
  EXPECT_TRUE(parsed.options.opt_preview);

  // The two forms swapped round. The space stays in the value because each vector element is one
  // whole argument.
  const ParsedCommandLine joined = parse({"--root=/sd card", "--lang", "en"});
  EXPECT_EQ(joined.options.program_dir, "/sd card");
  EXPECT_EQ(joined.options.language, Language::english);
}

TEST(CommandLine, TidyNamesKeepTheTagsNamed) {
  // --keep-tags stands before the --tidy-names it depends on, so whether the two go together can
  // be judged only once the whole line has been read.
  const ParsedCommandLine parsed = parse({"--keep-tags", "version,region", "--tidy-names"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.opt_tidy_names);
  // The classes are bits joined with OR, so the order in which they are named makes no difference.
  EXPECT_EQ(parsed.options.tidy_keep_tags, KEEP_VERSION | KEEP_REGION);
  EXPECT_EQ(parse({"--tidy-names", "--keep-tags=language"}).options.tidy_keep_tags, KEEP_LANGUAGE);
  EXPECT_EQ(parse({"--tidy-names"}).options.tidy_keep_tags, 0u);
  // Given again, the classes add up.
  EXPECT_EQ(parse({"--tidy-names", "--keep-tags", "region", "--keep-tags=language,region"})
                .options.tidy_keep_tags,
            KEEP_REGION | KEEP_LANGUAGE);
  // names tidy needs no --tidy-names beside --keep-tags, unlike a run.
  EXPECT_EQ(parse({"names", "tidy", "--keep-tags=version", "--keep-tags", "region"})
                .options.tidy_keep_tags,
            KEEP_VERSION | KEEP_REGION);
}

TEST(CommandLine, NamesTidyTakesItsOptions) {
  const ParsedCommandLine parsed =
      parse({"names", "tidy", "--root", "/card", "--preview", "--all", "--keep-tags=region",
             "--no-short-initial", "--json", "--force"});
  ASSERT_EQ(parsed.error, "");
  const CliOptions& o = parsed.options;
  EXPECT_EQ(o.command, CliCommand::names_tidy);
  EXPECT_EQ(o.program_dir, "/card");
  EXPECT_TRUE(o.opt_preview && o.tidy_all && o.json && o.force);
  // The member is an optional, so this holds only when it contains false; an unset one compares
  // unequal to false and would fail.
  EXPECT_EQ(o.names_short_initial, false);
  EXPECT_EQ(o.tidy_keep_tags, KEEP_REGION);
  const CliOptions plain = parse({"names", "tidy"}).options;
  EXPECT_FALSE(plain.opt_preview || plain.tidy_all || plain.json || plain.force);
  EXPECT_EQ(plain.tidy_keep_tags, 0u);
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  const ParsedCommandLine parsed = parse({"--", "-odd folder"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.folder, "-odd folder");
  // A lone dash is a path even without "--" before it.
  EXPECT_EQ(parse({"-"}).options.folder, "-");
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
  // The texts are compared whole, so a change of wording in the parser must be made here too.
  // "--root" lacks a value while "--root=" has an empty one, and the two get different messages.
  // For --keep-tags the message quotes the entire value, 'region,maker', and not just the word
  // that was refused.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--frobnicate"}, "unknown option: --frobnicate"},
      {{"-x"}, "unknown option: -x"},
      {{"--root"}, "--root needs a value"},
      {{"--root="}, "--root needs a folder"},
      {{"--lang", "de"}, "--lang takes en or fr, not 'de'"},
      {{"--lang"}, "--lang needs a value"},
      {{"A", "B"}, "one path only; also given: B"},
      {{""}, "an empty argument is no path"},
      {{"show"}, "show needs the FILE to print"},
      {{"show", "x.lch", "--preview"}, "unknown option for show: --preview"},
      {{"show", "a", "b"}, "one path only; also given: b"},
      {{"--tidy-names", "--keep-tags", "region,maker"},
       "--keep-tags takes region, language and version, separated by commas; given: "
       "'region,maker'"},
      {{"--tidy-names", "--keep-tags="},
       "--keep-tags takes region, language and version, separated by commas; given: ''"},
      {{"--keep-tags", "region"}, "--keep-tags goes with --tidy-names"},
      {{"names", "tidy", "--no-favourites"}, "unknown option for names tidy: --no-favourites"},
      {{"names", "tidy", "ROMS"}, "names tidy takes no path; given: ROMS"},
      {{"names", "tidy", "--keep-tags", "disk"},
       "--keep-tags takes region, language and version, separated by commas; given: 'disk'"},
  };
  for (const auto& [arguments, error] : cases) EXPECT_EQ(parse(arguments).error, error);
}

TEST(CommandLine, ShowTakesItsFileAndJson) {
  // --json comes before the file, so the operand of show need not follow the command word
  // directly.
  const ParsedCommandLine parsed = parse({"show", "--json", "romList.lch"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.command, CliCommand::show);
  EXPECT_EQ(parsed.options.show_file, "romList.lch");
  EXPECT_TRUE(parsed.options.json);
  // Only the first word names the sub-command.
  EXPECT_EQ(parse({"--json", "show"}).options.folder, "show");
  EXPECT_TRUE(parse({"show", "x.lch", "--all"}).options.show_all);
  EXPECT_NE(parse({"--all"}).error, "");  // for show only
}

// The error has to be reported in the form asked for, so --json counts even when it stands after
// the argument that stopped the parse. In the "show --json" row the error is the missing file.
TEST(CommandLine, AUsageErrorStillKnowsThatJsonWasAskedFor) {
  struct Case {
    std::vector<std::string> arguments;
    bool json;
  } cases[] = {
      {{"--bogus", "--json"}, true},  // the parse stops at the error
      {{"--json", "--lang", "de"}, true},   {{"show", "--json"}, true}, {{"--bogus"}, false},
      {{"--bogus", "--", "--json"}, false},  // an operand, not the option
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_NE(parsed.error, "");
    EXPECT_EQ(parsed.options.json, c.json);
  }
}

// The first decisive argument wins: --help ends the parse before --bogus is looked at, but --bogus
// first is an error. "show --help" also passes without the file that show otherwise needs.
TEST(CommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(parse({"--help", "--bogus"}).options.command, CliCommand::help);
  EXPECT_EQ(parse({"-h"}).options.command, CliCommand::help);
  EXPECT_EQ(parse({"show", "--help"}).options.command, CliCommand::help);
  EXPECT_EQ(parse({"--version"}).options.command, CliCommand::version);
  EXPECT_NE(parse({"--bogus", "--help"}).error, "");
}

// The tables are what the parser takes: each command takes the options of
// its own and refuses those of the others.
TEST(CommandLine, EachCommandTakesTheOptionsOfItsTableAndNoOther) {
  // The words include the operand a command requires. Without "x.lch", show would fail for its
  // missing file even when the option under test is accepted.
  const struct {
    CliCommand command;
    std::vector<std::string> words;  // the command and its operand
  } commands[] = {
      {CliCommand::run, {}},
      {CliCommand::show, {"show", "x.lch"}},
      {CliCommand::names_export, {"names", "export"}},
      {CliCommand::names_import, {"names", "import", "n.csv"}},
      {CliCommand::names_tidy, {"names", "tidy"}},
  };
  // Tries each command's options on each command, itself included.
  for (const auto& of : commands) {
    for (const auto& to : commands) {
      for (const CliOption& option : options_of(of.command)) {
        std::vector<std::string> arguments = to.words;
        arguments.push_back(std::string(option.name));
        // --lang and --keep-tags check their values, so they get valid ones; for the others that
        // take a value, "x" will do. A new option that checks its value needs a branch here.
        if (option.action == OptionAction::lang)
          arguments.push_back("en");
        else if (option.action == OptionAction::keep_tags)
          arguments.push_back("region");
        else if (!option.value.empty())
          arguments.push_back("x");
        // A run refuses --keep-tags on its own, and that error would look as if the option were
        // not accepted.
        if (option.action == OptionAction::keep_tags && to.command == CliCommand::run)
          arguments.push_back("--tidy-names");
        const std::span<const CliOption> own = options_of(to.command);
        // Options are matched by name alone, since two commands can list the same name with
        // different actions: --no-short-initial clears opt_short_initial in a run but sets
        // names_short_initial to false in names tidy.
        const bool listed = std::any_of(own.begin(), own.end(),
                                        [&](const CliOption& o) { return o.name == option.name; });
        const ParsedCommandLine parsed = parse(arguments);
        SCOPED_TRACE(std::string(option.name) + " " + parsed.error);
        // The command is known from the first words, so it must be right even when the option
        // after them is refused.
        EXPECT_EQ(parsed.options.command, to.command);
        EXPECT_EQ(parsed.error.empty(), listed);
        // A refused option must fail for being unknown and not for some other reason. --preview on
        // names tidy is listed, so the error is empty; on show it is not listed, so the error
        // begins with "unknown option".
        EXPECT_EQ(parsed.error.starts_with("unknown option"), !listed);
      }
    }
  }
}

// A variable that is set decides even when it is not French: LC_ALL "C" gives English although
// LANG is French, and en_GB beats a French system. An empty LC_ALL is passed over in favour of
// LANG, and "FR_fr" gives English because case counts.
TEST(Language, FirstVariableThatIsSetDecides) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool system_french;
    Language expected;
  } cases[] = {
      {{}, false, Language::english},
      {{}, true, Language::french},
      {{{"LANG", "fr_FR.UTF-8"}}, false, Language::french},
      {{{"LANG", "fr"}}, false, Language::french},
      {{{"LANG", "en_GB.UTF-8"}}, true, Language::english},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, false, Language::english},
      {{{"LC_MESSAGES", "fr_CA.UTF-8"}, {"LANG", "en_US.UTF-8"}}, false, Language::french},
      {{{"LC_ALL", ""}, {"LANG", "fr_BE"}}, false, Language::french},
      {{{"LANG", "FR_fr"}}, false, Language::english},
  };
  for (const Case& c : cases) {
    // A missing name gives null, but a variable set to "" gives a pointer to an empty string,
    // which the empty LC_ALL row relies on. The pointers stay valid because the map in c outlives
    // the call.
    auto lookup = [&](const char* name) -> const char* {
      auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(resolve_language(Language::from_environment, lookup, c.system_french), c.expected);
  }
}

TEST(Language, TheOptionOverridesTheEnvironment) {
  // Answers French whatever the name, and the system is French too, so English can come only from
  // the option.
  auto french = [](const char*) -> const char* { return "fr_FR.UTF-8"; };
  EXPECT_EQ(resolve_language(Language::english, french, true), Language::english);
  // Compares addresses: strings_for must return the table itself and not a copy with the same
  // texts.
  EXPECT_EQ(&strings_for(Language::french), &UI_STRINGS_FRENCH);
  EXPECT_EQ(&strings_for(Language::english), &UI_STRINGS_ENGLISH);
}

TEST(NamesCommandLine, EachCommandTakesItsOwnOptions) {
  struct Case {
    std::vector<std::string> arguments;
    CliCommand command;
    std::string error;  // a part of it; empty for none
  };
  // When the word after names is missing or unknown, the command stays at its default, run; once
  // it is recognised, the command is kept even if a later argument fails. Some rows are parsed
  // again below by their index, so put new rows at the end.
  const Case cases[] = {
      {{"names", "export", "--root", "/card", "--output=n.csv"}, CliCommand::names_export, ""},
      {{"names", "import", "--preview", "n.csv", "--no-short-initial", "--json", "--root=/card"},
       CliCommand::names_import,
       ""},
      {{"names"}, CliCommand::run, "names takes export, import or tidy"},
      {{"names", "--help"}, CliCommand::help, ""},
      {{"names", "import", "n.csv", "-y", "--short-initial"}, CliCommand::names_import, ""},
      {{"names", "rename"}, CliCommand::run, "names takes export, import or tidy"},
      {{"names", "import"}, CliCommand::names_import, "needs the FILE"},
      {{"names", "export", "x.csv"}, CliCommand::names_export, "takes no path"},
      {{"names", "export", "--preview"},
       CliCommand::names_export,
       "unknown option for names export"},
      {{"names", "import", "n.csv", "--output", "o"},
       CliCommand::names_import,
       "unknown option for names import"},
      {{"names", "export", "--output"}, CliCommand::names_export, "--output needs a value"},
      {{"names", "import", "a.csv", "b.csv"}, CliCommand::names_import, "one path only"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    SCOPED_TRACE(parsed.error);
    EXPECT_EQ(parsed.options.command, c.command);
    // An empty text needs its own branch, because find("") succeeds in any string and would let an
    // unexpected error pass.
    if (c.error.empty())
      EXPECT_EQ(parsed.error, "");
    else
      EXPECT_NE(parsed.error.find(c.error), std::string::npos);
  }
  const CliOptions exporting = parse(cases[0].arguments).options;
  EXPECT_EQ(exporting.program_dir, "/card");
  EXPECT_EQ(exporting.output_file, "n.csv");
  const CliOptions importing = parse(cases[1].arguments).options;
  EXPECT_EQ(importing.names_file, "n.csv");
  EXPECT_EQ(importing.program_dir, "/card");
  EXPECT_TRUE(importing.opt_preview && importing.json && !importing.accept_spreadsheet_changes);
  EXPECT_EQ(importing.names_short_initial, false);
  const CliOptions accepting = parse(cases[4].arguments).options;
  EXPECT_TRUE(accepting.accept_spreadsheet_changes);
  EXPECT_EQ(accepting.names_short_initial, true);
  // Neither short-initial option is given in this row, so the member stays unset, which is
  // distinct from false.
  EXPECT_EQ(parse(cases[2].arguments).options.names_short_initial, std::nullopt);
  // A usage error is answered in JSON only by a command that speaks it.
  EXPECT_FALSE(parse({"names", "export", "--json"}).options.json);
  // With no valid word after names there is no command to speak JSON, so --json has no effect. In
  // the next check names import is recognised, and json is set although its file is missing.
  EXPECT_FALSE(parse({"names", "rename", "--json"}).options.json);
  EXPECT_TRUE(parse({"names", "import", "--json"}).options.json);
}

}  // namespace
}  // namespace quorbel
