"""What `cmake --install` puts into a prefix, used as a user would: the
installed quorbel-cli on a card, its man page through man, its bash
completion through bash."""

import argparse
import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import demo_card  # noqa: E402
import scratch_tests  # noqa: E402

ARGS = None
PREFIX = None
INSTALLED = [
    "bin/quorbel-cli",
    "share/man/man1/quorbel-cli.1.gz",
    "share/bash-completion/completions/quorbel-cli",
    "share/doc/quorbel/README.md",
    "share/doc/quorbel/LICENSE",
]
MAN_SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES"]
FIVE_OPTIONS = ["--no-subfolders", "--no-signature", "--no-short-initial", "--no-update-list",
                "--no-favourites"]


def installed(relative):
    return os.path.join(PREFIX, relative)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=60, **kwargs)


def help_options():
    """Every option that quorbel-cli --help names."""
    text = run([installed("bin/quorbel-cli"), "--help"]).stdout
    return sorted(set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", text)))


def complete(*words):
    """What the installed completion offers for the command line
    "quorbel-cli WORDS...", the last word being the one completed."""
    script = r'''
        source "$1"; shift
        registered=$(complete -p quorbel-cli) || exit 1
        function=${registered##*-F }; function=${function%% *}
        COMP_WORDS=(quorbel-cli "$@"); COMP_CWORD=$#
        COMPREPLY=()
        "$function" quorbel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf '%s\n' "${COMPREPLY[@]}"
    '''
    result = run(["bash", "-c", script, "bash",
                  installed("share/bash-completion/completions/quorbel-cli"), *words],
                 cwd=PREFIX)
    if result.returncode != 0:
        raise AssertionError(f"completion failed: {result.stderr}")
    return [line for line in result.stdout.splitlines() if line]


class Installed(unittest.TestCase):
    def test_every_file_is_in_its_place(self):
        for relative in INSTALLED:
            with self.subTest(relative):
                self.assertTrue(os.path.isfile(installed(relative)))
        self.assertTrue(os.access(installed("bin/quorbel-cli"), os.X_OK))

    def test_the_installed_program_builds_a_card_list(self):
        card = tempfile.mkdtemp(prefix="card-", dir=PREFIX)
        demo_card.make(card)
        result = run([installed("bin/quorbel-cli"), "--root", card, "--force"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(demo_card.run_problems(card), [])

    def test_version_is_the_project_version(self):
        first = run([installed("bin/quorbel-cli"), "--version"]).stdout.splitlines()[0]
        self.assertEqual(first, f"quorbel-cli (Quorbel) {ARGS.version}")


class ManPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
        cls.result = run(["man", "--warnings", "-l", installed("share/man/man1/quorbel-cli.1.gz")],
                         env=env)
        # Plain text: no overstrike, and the minus signs as hyphens.
        text = re.sub(r".\x08", "", cls.result.stdout)
        cls.text = text.replace("\u2212", "-").replace("\u2010", "-")

    def test_renders_without_warnings(self):
        self.assertEqual(self.result.returncode, 0)
        self.assertEqual(self.result.stderr, "")

    def test_has_every_section_in_order(self):
        headings = [line for line in self.text.splitlines() if line in MAN_SECTIONS]
        self.assertEqual(headings, MAN_SECTIONS)

    def test_names_the_project_version(self):
        self.assertIn(f"Quorbel {ARGS.version}", self.text)

    def test_follows_help(self):
        for option in help_options():
            with self.subTest(option):
                self.assertIn(option, self.text)

    def test_options_section_gives_each_option_of_a_run_its_entry(self):
        with gzip.open(installed("share/man/man1/quorbel-cli.1.gz"), "rt") as f:
            source = f.read()
        section = source.split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
        entries = set()
        for head in re.findall(r"^\.[TH]P\n(.*)$", section, re.M):
            plain = re.sub(r"\\f[BIR]", "", head).replace("\\-", "-")
            entries.update(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", plain))
        self.assertEqual(sorted(set(complete("-")) - entries), [])

    def test_exit_status_section_holds_the_codes(self):
        section = self.text.split("\nEXIT STATUS\n", 1)[1].split("\nFILES\n", 1)[0]
        for code in ("0", "1", "2", "7", "10", "130"):
            self.assertRegex(section, rf"(?<!\d){code}(?!\d)")

    def test_copyright_section_reads_as_sentences(self):
        # man fills the section's lines into one paragraph: each must end its
        # sentence, or the holder's name runs into "License".
        section = self.text.split("\nCOPYRIGHT\n", 1)[1].split("\n\n", 1)[0]
        prose = " ".join(section.split())
        self.assertIn("The Quorbel developers. License MIT", prose)


class Completion(unittest.TestCase):
    def test_is_valid_bash(self):
        result = run(["bash", "-n", installed("share/bash-completion/completions/quorbel-cli")])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_completes(self):
        cases = [
            (["--no-"], FIVE_OPTIONS),
            (["--l"], ["--lang"]),
            (["--da"], ["--dat"]),
            (["--lang", ""], ["en", "fr"]),
            (["sh"], ["show", "share"]),  # a command, or a FOLDER
            (["show", "--"], ["--json", "--all", "--help"]),
            (["names", ""], ["export", "import", "tidy"]),
            (["names", "tidy", "--"],
             ["--root", "--preview", "--all", "--keep-tags", "--dat", "--short-initial", "--no-short-initial",
              "--force", "--json", "--lang", "--help"]),
            (["--keep-tags", "re"], ["region"]),
            (["names", "export", "--"], ["--root", "--output", "--lang", "--help"]),
            (["names", "import", "--"],
             ["--root", "--preview", "--yes", "--short-initial", "--no-short-initial", "--force", "--json",
              "--lang", "--help"]),
            (["names", "import", "x.csv", "--lang", ""], ["en", "fr"]),
            (["--root", "sha"], ["share"]),
            (["--root", "=", "sha"], ["share"]),
        ]
        for words, expected in cases:
            with self.subTest(" ".join(words)):
                self.assertEqual(complete(*words), expected)

    def test_folders_with_blanks_stay_whole(self):
        os.makedirs(installed("two words"), exist_ok=True)
        self.assertEqual(complete("--root", "two"), ["two words"])

    def test_knows_every_option_of_help(self):
        known = set(complete("-"))
        for words in (["show", "-"], ["names", "export", "-"], ["names", "import", "-"],
                      ["names", "tidy", "-"]):
            known.update(complete(*words))
        self.assertEqual([o for o in help_options() if o not in known], [])


def long_options(text):
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))


def help_usages():
    """--help's usage lines, one per command: its words after "quorbel-cli"."""
    text = run([installed("bin/quorbel-cli"), "--help"]).stdout
    usages = []
    for line in text.split("\n\n", 1)[0].splitlines():
        if line.startswith(("Usage: ", "  or:  ")):
            usages.append(line[len("Usage: "):].split())
        else:
            usages[-1] += line.split()
    return {" ".join(u[1:3] if u[1] == "names" else u[1:2]).replace("[OPTIONS]", "run"): u
            for u in usages}


class OptionsAgree(unittest.TestCase):
    """The options of each command come from one table in quorbel-cli, which
    gives --help (and so the man page); the completion and README's table
    and usage lines are written by hand and must say the same."""

    COMMANDS = {"run": [], "show": ["show"], "names export": ["names", "export"],
                "names import": ["names", "import"], "names tidy": ["names", "tidy"]}

    def test_the_completion_offers_each_commands_options(self):
        usages = help_usages()
        help_text = run([installed("bin/quorbel-cli"), "--help"]).stdout
        run_options = long_options(help_text.split("\nOptions:\n", 1)[1].split("\n\n", 1)[0])
        for command, words in self.COMMANDS.items():
            with self.subTest(command):
                expected = run_options if command == "run" else \
                    long_options(" ".join(usages[command])) | {"--help"}
                self.assertEqual(long_options(" ".join(complete(*words, "-"))), expected)

    def test_readme_gives_the_options_and_usage_lines_of_help(self):
        with open(installed("share/doc/quorbel/README.md"), encoding="utf-8") as f:
            readme = f.read()
        table = readme.split("\n| option | meaning |\n|---|---|\n", 1)[1].split("\n\n", 1)[0]
        help_text = run([installed("bin/quorbel-cli"), "--help"]).stdout
        run_options = long_options(help_text.split("\nOptions:\n", 1)[1].split("\n\n", 1)[0])
        named = set()
        for row in table.splitlines():
            named |= long_options(row.split(" | ", 1)[0])
        self.assertEqual(named, run_options)

        block = readme.split("\n## quorbel-cli\n\n", 1)[1].split("\n\n", 1)[0]
        usages = []
        for line in block.splitlines():
            if line.startswith("    quorbel-cli"):
                usages.append(line.split())
            else:
                usages[-1] += line.split()
        self.assertEqual(usages, list(help_usages().values()))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the build folder to install from")
    parser.add_argument("--version", required=True, help="the project's version")
    ARGS, rest = parser.parse_known_args()

    def install(scratch):
        global PREFIX
        PREFIX = scratch
        result = run(["cmake", "--install", ARGS.build, "--prefix", PREFIX])
        if result.returncode != 0:
            sys.exit(f"cmake --install failed:\n{result.stdout}{result.stderr}")

    scratch_tests.main("quorbel-install-", rest, install)

if __name__ == "__main__":
    main()
