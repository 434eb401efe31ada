"""quorbel-cli end to end: the built program on real folders, natively or
under Wine (--wine RUNNER). Every run checks what the program wrote with the
Python reader of the launcher's files, not with the program's own code."""

import argparse
import csv
import fcntl
import hashlib
import io
import json
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import struct
import sys
import tempfile
import termios
import threading
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import launcher_files as lf  # noqa: E402
import scratch_tests  # noqa: E402

CLI = None
WINE = None  # the Wine runner, or None natively
VERSION = None  # the project's version, as the build gives it

CLOSING_EN = {"written": "romList.lch written.", "preview": "Preview - nothing written."}
# The root named as the CLI knows it, not as "the folder of this program".
OUTSIDE_EN = "The folder must be inside the program folder, --root or else the current directory ("
OUTSIDE_EN_END = "): the romList paths are relative to it."
NOT_FOUND_EN = "Folder not found."
LOCALE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANG")


def host_path(path):
    """A path as the program under test spells it."""
    return "Z:" + path.replace("/", "\\") if WINE else path


def summary(found, entries, new, removed, kept, rejected):
    return (f"{found} ROM{'' if found == 1 else 's'} found, {entries} list "
            f"entr{'y' if entries == 1 else 'ies'} ({new} new, {removed} removed, "
            f"{kept} kept), {rejected} rejected.")


def cli_command(args, temp=None):
    """With temp, the run's temporary folder (TMP and TEMP): Wine gives a
    program those of its registry, so cmd sets them first there."""
    if WINE and temp:
        line = " ".join([host_path(CLI)] + list(args))
        folder = host_path(temp)
        return [WINE, "cmd", "/c", f"set TMP={folder}&& set TEMP={folder}&& {line}"]
    return ([WINE, CLI] if WINE else [CLI]) + list(args)


def as_nobody(test):
    """The command prefix that runs a step as a user the permissions bind: as
    root, the nobody account; the test is skipped where that cannot be."""
    if WINE:
        test.skipTest("POSIX permissions")
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        test.skipTest("setpriv is not installed")
    return [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"]


def temp_environment(temp):
    """The variables that name a program's temporary folder; under Wine,
    where cli_command sets them, none: TMPDIR would choose another Wine
    server, as good as another machine."""
    return cli_environment() if WINE else cli_environment(TMPDIR=temp, TMP=temp, TEMP=temp)


def cli_environment(**variables):
    env = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES}
    env["LANG"] = "C.UTF-8"
    env.update(variables)
    return env


class Card:
    """An SD card folder: the program folder with a ROMS tree."""

    def __init__(self, program_dir):
        self.program_dir = program_dir

    def path(self, relative):
        return os.path.join(self.program_dir, *relative.split("/"))

    def write(self, relative, data):
        path = self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def read(self, relative):
        with open(self.path(relative), "rb") as f:
            return f.read()

    def exists(self, relative):
        return os.path.exists(self.path(relative))

    def list_lines(self):
        return lf.decode_list(self.read("romList.lch"))

    def standard(self):
        """Three usable images (one in a sub-folder), one without signature,
        and files that are no ROM image at all."""
        self.write("ROMS/GALAGA.ROM", lf.rom_image(16))
        self.write("ROMS/ARKANOID.ROM", lf.rom_image(32))
        self.write("ROMS/NOSIG.ROM", lf.rom_image(8, signature=False))
        self.write("ROMS/SUB/KNIGHT.ROM", lf.rom_image(48))
        self.write("ROMS/readme.txt", b"not a ROM")
        self.write("OUTSIDE.ROM", lf.rom_image(8))
        return self


STANDARD_LINES = {
    ("A", "ROMS\\ARKANOID.ROM", 32, "ARKANOID.ROM"),
    ("G", "ROMS\\GALAGA.ROM", 16, "GALAGA.ROM"),
    ("K", "ROMS\\SUB\\KNIGHT.ROM", 48, "KNIGHT.ROM"),
}


# The one JSON object of a list run: its members in order, and their types.
REPORT_FIELDS = ["roms_found", "list_entries", "new_count", "removed_count", "kept_count",
                 "rejected_count", "fav_kept", "fav_removed", "list_written", "fav_written",
                 "warning_count", "unchecked_count", "dat_named"]
RUN_FIELDS = ["exit_code", "error", "result", "real_run"] + REPORT_FIELDS + ["followed_count", "log"]
LOG_KINDS = {"rejected", "skipped", "cannot_read", "removed", "unreadable_list", "warning",
             "too_many_entries", "cannot_write", "folder_not_found", "no_short_name",
             "cancelled", "nothing_written", "would_stop", "oversized", "not_looked_at",
             "no_short_names", "named_from_dat", "restored", "would_restore", "record_ignored",
             "kept_with_file", "size_changed", "replaced_by_other", "not_told_apart"}


def check_run_schema(test, report, exit_code):
    """The object against the schema that README documents."""
    test.assertEqual(list(report), RUN_FIELDS)
    test.assertEqual(report["exit_code"], exit_code)
    test.assertEqual(report["error"] is None, exit_code == 0, report["error"])
    if report["error"] is not None:
        test.assertIsInstance(report["error"], str)
    test.assertTrue(report["result"] is None or isinstance(report["result"], int))
    if report["real_run"] is not None:
        test.assertEqual(list(report["real_run"]), ["exit_code", "error"])
    for field in REPORT_FIELDS:
        test.assertIsInstance(report[field], int, field)
    for line in report["log"]:
        test.assertLessEqual(set(line), {"kind", "path", "reason", "text"}, line)
        test.assertIn(line["kind"], LOG_KINDS)
        test.assertIsInstance(line["text"], str)
        for optional in ("path", "reason"):
            if optional in line:
                test.assertTrue(isinstance(line[optional], str) and line[optional], line)


def log_texts(report):
    return [line["text"] for line in report["log"]]


def line_set(lines):
    return {(l["section"], l["path"], l["size_kib"], l["name"]) for l in lines}


class CliTestCase(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="cli", dir=scratch_tests.scratch_parent())
        self.card = Card(os.path.join(self._tmp.name, "card"))
        os.makedirs(self.card.program_dir)

    def tearDown(self):
        self._tmp.cleanup()

    def run_cli(self, *args, cwd=None, env=None, temp=None):
        # Files, not pipes: the helper processes that Wine starts with the
        # first program keep inherited pipes open long after it has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(cli_command(args, temp), cwd=cwd or self.card.program_dir,
                                    env=env or cli_environment(), stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err, timeout=300)
            out.seek(0)
            err.seek(0)
            result.out = out.read().decode("utf-8").replace("\r\n", "\n")
            result.err = err.read().decode("utf-8").replace("\r\n", "\n")
        return result

    def run_ok(self, *args, **kwargs):
        result = self.run_cli(*args, **kwargs)
        self.assertEqual(result.returncode, 0, result.out + result.err)
        return result

    def run_json(self, *args, **kwargs):
        result = self.run_cli("--json", *args, **kwargs)
        report = json.loads(result.out)
        report["exit"] = result.returncode
        return report

    def assertNoTemporaryFiles(self):
        for name in os.listdir(self.card.program_dir):
            self.assertFalse(name.endswith(".tmp"), name)


class FirstAndSecondRun(CliTestCase):
    def test_first_run_lists_the_usable_images_of_roms(self):
        self.card.standard()
        result = self.run_ok()
        lines = result.out.splitlines()
        self.assertIn("rejected (no AB signature): ROMS\\NOSIG.ROM", lines)
        self.assertEqual(lines[-2:], [summary(3, 3, 3, 0, 0, 1), CLOSING_EN["written"]])
        self.assertEqual(result.err, "")
        # The same lines natively and under Windows; the order within a
        # folder follows the listing, which differs between them.
        written = self.card.list_lines()
        self.assertEqual(line_set(written), STANDARD_LINES)
        self.assertFalse(self.card.exists("romList.lch.bak"))
        self.assertNoTemporaryFiles()

    def test_a_root_and_a_name_that_are_no_utf8_are_reached_by_their_bytes(self):
        if WINE:
            self.skipTest("Windows names are UTF-16, never bytes that are no UTF-8")
        root = os.fsencode(self._tmp.name) + b"/card\xe9"
        for name, data in ((b"ROMS/GAME.ROM", lf.rom_image(8)), (b"ROMS/gam\xff.rom", lf.rom_image(8))):
            os.makedirs(os.path.dirname(root + b"/" + name), exist_ok=True)
            with open(root + b"/" + name, "wb") as f:
                f.write(data)
        for args, cwd in (((), root), ((b"--root", root), self._tmp.name)):
            with self.subTest(args=args):
                result = subprocess.run(cli_command(args), cwd=cwd, env=cli_environment(),
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn(b"rejected (no 8.3 name): ROMS\\gam\xff.rom\n", result.stdout)
                with open(root + b"/romList.lch", "rb") as f:
                    self.assertEqual([l["path"] for l in lf.decode_list(f.read())], ["ROMS\\GAME.ROM"])
                os.remove(root + b"/romList.lch")

    def test_second_run_keeps_names_drops_the_missing_and_moves_favourites(self):
        self.card.standard()
        self.run_ok()
        old = [(lf.SECTION_LETTERS.index(l["section"]), l["size_kib"], l["path"],
                "Galaga Deluxe" if l["path"].endswith("GALAGA.ROM") else l["name"])
               for l in self.card.list_lines()]
        old_list = self.card.write("romList.lch", lf.encode_list(old))
        with open(old_list, "rb") as f:
            old_bytes = f.read()
        self.card.write("VRAX.FAV", lf.encode_favourites(
            [("roms\\galaga.rom", 7, 9, 1, "old name"), ("ROMS\\ARKANOID.ROM", 1, 0, 32, "Ark")],
            current=(11, 4, "ROMS\\SUB\\KNIGHT.ROM")))
        os.remove(self.card.path("ROMS/ARKANOID.ROM"))
        self.card.write("ROMS/ZANAC.ROM", lf.rom_image(24))

        lines = self.run_ok().out.splitlines()
        self.assertIn("removed from list: ROMS\\ARKANOID.ROM", lines)
        self.assertEqual(lines[-3:], [summary(3, 3, 1, 1, 2, 1), "VRAX.FAV: 1 kept, 1 removed.",
                                      CLOSING_EN["written"]])
        written = {l["path"]: l for l in self.card.list_lines()}
        self.assertEqual(sorted(written), ["ROMS\\GALAGA.ROM", "ROMS\\SUB\\KNIGHT.ROM",
                                           "ROMS\\ZANAC.ROM"])
        self.assertEqual(written["ROMS\\GALAGA.ROM"]["name"], "Galaga Deluxe")
        self.assertEqual(self.card.read("romList.lch.bak"), old_bytes)
        favourites = lf.decode_favourites(self.card.read("VRAX.FAV"))
        galaga = written["ROMS\\GALAGA.ROM"]
        self.assertEqual(favourites["entries"], [{
            "path": "ROMS\\GALAGA.ROM", "size_kib": 16, "section": galaga["section"],
            "position": galaga["position"], "name": "Galaga Deluxe"}])
        knight = written["ROMS\\SUB\\KNIGHT.ROM"]
        self.assertEqual(favourites["current"], ("K", knight["position"], "ROMS\\SUB\\KNIGHT.ROM"))
        self.assertNoTemporaryFiles()

    def test_preview_reports_the_same_and_writes_nothing(self):
        self.card.standard()
        self.run_ok()
        listed = self.card.read("romList.lch")
        self.card.write("ROMS/ZANAC.ROM", lf.rom_image(24))
        result = self.run_ok("--preview")
        self.assertEqual(result.out.splitlines()[-2:],
                         [summary(4, 4, 1, 0, 3, 1), CLOSING_EN["preview"]])
        self.assertEqual(self.card.read("romList.lch"), listed)
        self.assertFalse(self.card.exists("romList.lch.bak"))
        self.assertNoTemporaryFiles()
        report = self.run_json("--preview")
        self.assertEqual((report["exit"], report["list_written"], report["new_count"]), (0, 0, 1))

    def test_options_reach_the_builder(self):
        self.card.standard()
        # THE.ROM: named "T" by its long name, and by its 8.3 name "T" too;
        # a kept old name starting with another letter gives a second line.
        self.card.write("ROMS/THE.ROM", lf.rom_image(8))
        self.card.write("romList.lch", lf.encode_list([(7, 8, "ROMS\\THE.ROM", "Goonies")]))
        self.card.write("VRAX.FAV", lf.encode_favourites([("ROMS\\GALAGA.ROM", 7, 0, 16, "G")]))
        cases = [  # list entries, ROMs found, favourites kept
            ((), 5, 4, 1),
            (("--no-short-initial",), 4, 4, 1),
            (("--no-update-list",), 4, 4, 1),
            (("--no-subfolders",), 4, 3, 1),
            (("--no-signature",), 6, 5, 1),
            (("--no-favourites",), 5, 4, 0),
        ]
        for args, entries, found, kept in cases:
            with self.subTest(args=args):
                report = self.run_json("--preview", *args)
                self.assertEqual((report["exit"], report["list_entries"], report["roms_found"],
                                  report["fav_kept"]), (0, entries, found, kept))

    def test_root_option_and_default_folders(self):
        self.card.standard()
        elsewhere = os.path.dirname(self.card.program_dir)
        # --root with the default folder ROMS, from another current directory.
        report = self.run_json("--root", host_path(self.card.program_dir), cwd=elsewhere)
        self.assertEqual((report["exit"], report["roms_found"]), (0, 3))
        # A relative FOLDER is taken from the current directory.
        # The lines outside it stay as they are.
        report = self.run_json("--root", "card", os.path.join("card", "ROMS", "SUB"), cwd=elsewhere)
        self.assertEqual((report["exit"], report["roms_found"], report["unchecked_count"]), (0, 1, 2))
        self.assertEqual(line_set(self.card.list_lines()), STANDARD_LINES)
        # Without a ROMS folder the root itself is scanned; none of the old
        # list's ROMs is there, so only --force replaces it.
        shutil.rmtree(self.card.path("ROMS"))
        report = self.run_json("--force")
        self.assertEqual((report["exit"], report["roms_found"]), (0, 1))
        self.assertEqual(line_set(self.card.list_lines()), {("O", "OUTSIDE.ROM", 8, "OUTSIDE.ROM")})

    def test_trailing_separators_are_ignored(self):
        self.card.standard()
        report = self.run_json("ROMS/SUB//")
        self.assertEqual((report["exit"], report["roms_found"]), (0, 1))


class JsonOutput(CliTestCase):
    def test_json_is_one_object_with_the_report_and_the_log(self):
        self.card.standard()
        self.card.write("VRAX.FAV", lf.encode_favourites([("ROMS\\GALAGA.ROM", 7, 0, 16, "G")]))
        result = self.run_cli("--json")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.err, "")
        report = json.loads(result.out)
        check_run_schema(self, report, 0)
        self.assertEqual(
            [report[k] for k in RUN_FIELDS[:-1]],
            [0, None, 0, None, 3, 3, 3, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0])
        self.assertEqual(report["new_count"] + report["kept_count"], report["roms_found"])
        self.assertEqual(report["log"], [{
            "kind": "rejected", "path": "ROMS\\NOSIG.ROM", "reason": "no AB signature",
            "text": "rejected (no AB signature): ROMS\\NOSIG.ROM"}])

    def test_log_lines_are_utf8_whatever_the_bytes_on_disk(self):
        self.card.write("ROMS/Caf\u00e9 bar.rom", lf.rom_image(8))
        report = self.run_json()
        if WINE:
            # Windows gives the file an 8.3 name of its own, and the list
            # keeps the long name in Windows-1252.
            self.assertEqual((report["roms_found"], log_texts(report)), (1, []))
            self.assertEqual([l["name"] for l in self.card.list_lines()], ["Caf\u00e9 bar.rom"])
        else:
            # This disk keeps no 8.3 names, and the run says so.
            self.assertEqual(log_texts(report)[0], "rejected (no 8.3 name): ROMS\\Caf\u00e9 bar.rom")
            self.assertEqual([l["kind"] for l in report["log"]], ["rejected", "no_short_names"])
            self.assertEqual(report["log"][0]["path"], "ROMS\\Caf\u00e9 bar.rom")


class FolderNamesOutsideAscii(CliTestCase):
    # Both Cyrillic names, and both Chinese ones, are "????" and "??" in
    # Windows-1252; the log names each as it is.
    FOLDERS = [("\u0414\u0435\u043c\u043e", "demo.rom"), ("\u0418\u0433\u0440\u044b", "igra.rom"),
               ("\u4e2d\u56fd", "china.rom"), ("\u65e5\u672c", "japan.rom")]

    def test_each_folder_is_reached_by_its_own_name_only(self):
        for folder, rom in self.FOLDERS:
            self.card.write(f"ROMS/{folder}/{rom}", lf.rom_image(8))
        for folder, rom in self.FOLDERS:
            with self.subTest(folder=folder):
                if self.card.exists("romList.lch"):  # every run a first one
                    os.remove(self.card.path("romList.lch"))
                report = self.run_json(os.path.join("ROMS", folder))
                if WINE:
                    # Windows gives every folder an 8.3 name of its own.
                    self.assertEqual((report["exit"], report["roms_found"], log_texts(report)),
                                     (0, 1, []))
                    self.assertEqual([l["name"] for l in self.card.list_lines()], [rom])
                else:
                    self.assertEqual((report["exit"], log_texts(report)),
                                     (1, ["folder has no 8.3 name: " + folder]))

    def test_log_lines_spell_the_folder_as_typed(self):
        if WINE:
            # Windows finds the folder in any letter case; the list builder
            # folds A to Z only.
            self.card.write("ROMS/\u00e9t\u00e9/x.rom", lf.rom_image(8))
            typed, line = "\u00c9T\u00c9", "folder not found: \u00c9T\u00c9\n"
        else:
            self.card.write("ROMS/\u00c9t\u00e9/x.rom", lf.rom_image(8))
            typed, line = "\u00c9t\u00e9", "folder has no 8.3 name: \u00c9t\u00e9\n"
        result = self.run_cli(os.path.join("ROMS", typed))
        self.assertEqual((result.returncode, result.out.encode()), (1, line.encode()))
        self.assertFalse(self.card.exists("romList.lch"))

    def test_cannot_write_names_the_list_as_typed(self):
        # Also what Windows-1252 lacks, as in every log line.
        for folder in ["\u00c9t\u00e9", "\u65e5\u672c"]:
            with self.subTest(folder=folder):
                card = Card(os.path.join(self._tmp.name, folder)).standard()
                os.makedirs(card.path("romList.lch.tmp"))
                result = self.run_cli("--root", host_path(card.program_dir))
                self.assertEqual(result.returncode, 5, result.out + result.err)
                self.assertEqual(result.out.splitlines()[-1].encode(),
                                 ("cannot write " + host_path(os.path.join(
                                     self._tmp.name, folder, "romList.lch.tmp"))).encode())


class ExitCodes(CliTestCase):
    def assertUsageError(self, result, text):
        self.assertEqual(result.returncode, 2, result.err)
        self.assertEqual(result.out, "")
        self.assertIn(text, result.err)

    def test_usage_errors_exit_2(self):
        self.card.standard()
        os.makedirs(self.card.program_dir + "2")
        cases = [
            (("--frobnicate",), "unknown option: --frobnicate"),
            (("--lang", "de"), "--lang takes en or fr"),
            (("--root", "ROMS", "."), OUTSIDE_EN),
            # A sibling whose name merely begins with the root's.
            ((os.path.join("..", "card2"),), OUTSIDE_EN),
            # A command word after the options is no FOLDER.
            (("--root", ".", "names", "export"),
             "names comes first, before every option: quorbel-cli names export [OPTIONS]"),
            (("--no-subfolders", "show", "romList.lch"),
             "show comes first, before every option: quorbel-cli show FILE [OPTIONS]"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                self.assertUsageError(self.run_cli(*args), text)
        self.assertFalse(self.card.exists("romList.lch"))

    def test_usage_errors_point_at_options_that_help_lists(self):
        help_text = self.run_ok("--help").out
        options_part = help_text.split("\nOptions:\n", 1)[1].split("\n\n", 1)[0]
        listed = set(re.findall(r"^  (?:-\w, )?(--?[a-z][a-z-]*)", options_part, re.M))
        for args in (("--keep-tags", "region", "--preview"), ("--tidy-names", "--keep-tags", "maker"),
                     ("--lang", "de"), ("--root",), ("--dat=",)):
            with self.subTest(args=args):
                err = self.run_cli(*args).err
                self.assertTrue(err.endswith(" (see 'quorbel-cli --help')\n"), err)
                named = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", err.rsplit(" (see", 1)[0]))
                self.assertTrue(named, err)
                self.assertLessEqual(named, listed, err)

    def test_folder_too_long_for_the_request_exits_2(self):
        deep = "ROMS/" + "/".join([f"{i}" * 90 for i in range(6)])
        os.makedirs(self.card.path(deep))
        result = self.run_cli(deep)
        self.assertEqual((result.returncode, result.out), (2, ""))
        self.assertIn(deep + ": path too long", result.err)

    def test_a_folder_to_scan_that_is_not_there_exits_1(self):
        self.card.standard()
        for args, text in [(("NOPE",), "NOPE: " + NOT_FOUND_EN),
                           (("ROMS/GALAGA.ROM",), NOT_FOUND_EN),
                           (("--root", "missing"), NOT_FOUND_EN)]:
            with self.subTest(args=args):
                result = self.run_cli(*args)
                self.assertEqual((result.returncode, result.out), (1, ""))
                self.assertIn(text, result.err)
        self.assertFalse(self.card.exists("romList.lch"))

    def test_messages_speak_french_too(self):
        result = self.run_cli("NOPE", env=cli_environment(LANG="fr_FR.UTF-8"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("NOPE: Dossier introuvable.", result.err)

    def test_folder_without_an_8_3_name_exits_1(self):
        if WINE:
            self.skipTest("Windows gives every folder an 8.3 name")
        self.card.write("ROMS/Long Folder Name/GAME.ROM", lf.rom_image(8))
        result = self.run_cli("ROMS/Long Folder Name")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.out, "folder has no 8.3 name: Long Folder Name\n")
        self.assertEqual(result.err, "quorbel-cli: folder has no 8.3 name: Long Folder Name\n")
        self.assertFalse(self.card.exists("romList.lch"))
        report = self.run_json("ROMS/Long Folder Name")
        self.assertEqual((report["exit"], report["result"], report["roms_found"]), (1, -1, 0))

    def test_list_that_cannot_be_written_exits_5_and_leaves_favourites(self):
        self.card.standard()
        favourites = self.card.write("VRAX.FAV", lf.encode_favourites(
            [("ROMS\\GALAGA.ROM", 7, 3, 16, "G")]))
        os.makedirs(self.card.path("romList.lch.tmp"))  # the temporary file cannot be made
        result = self.run_cli()
        self.assertEqual(result.returncode, 5)
        self.assertTrue(result.out.splitlines()[-1].startswith("cannot write "), result.out)
        self.assertNotIn(CLOSING_EN["written"], result.out)
        self.assertFalse(self.card.exists("romList.lch"))
        with open(favourites, "rb") as f:
            self.assertEqual(lf.decode_favourites(f.read())["entries"][0]["position"], 3)
        quiet = self.run_cli("-q")
        self.assertEqual((quiet.returncode, quiet.out), (5, ""))
        self.assertIn("cannot write ", quiet.err)
        self.assertEqual(len(quiet.err.splitlines()), 1)

    def test_favourites_that_cannot_be_written_exit_10_and_say_so_in_the_closing_lines(self):
        self.card.standard()
        favourites = lf.encode_favourites([("ROMS\\GALAGA.ROM", 7, 3, 16, "G")])
        self.card.write("VRAX.FAV", favourites)
        os.makedirs(self.card.path("VRAX.FAV.tmp"))
        result = self.run_cli()
        self.assertEqual(result.returncode, 10, result.out + result.err)
        closing = result.out.splitlines()[-3:]
        self.assertEqual(closing[0], summary(3, 3, 3, 0, 0, 1))
        # The file that failed is the temporary one, and the reason follows it.
        self.assertRegex(closing[1], r"^VRAX\.FAV not written: cannot write .+VRAX\.FAV\.tmp: \S")
        self.assertEqual(closing[2], CLOSING_EN["written"])
        self.assertNotIn("VRAX.FAV: ", result.out)
        self.assertEqual(result.err, "quorbel-cli: " + closing[1] + "\n")
        self.assertEqual(self.card.read("VRAX.FAV"), favourites)
        report = self.run_json()
        self.assertEqual((report["exit"], report["result"], report["list_written"],
                          report["fav_written"]), (10, 0, 1, 0))
        self.assertEqual(report["error"], closing[1])

    def test_too_many_entries_exits_4_and_writes_nothing(self):
        # 65536 images, one line each: one more than the list can hold.
        folder = self.card.path("ROMS")
        os.makedirs(folder)
        for i in range(65536):
            open(os.path.join(folder, f"R{i:05X}.ROM"), "wb").close()
        result = self.run_cli("--json", "--no-signature")
        report = json.loads(result.out)
        check_run_schema(self, report, 4)
        self.assertEqual((result.returncode, report["result"], report["list_entries"]),
                         (4, -3, 65536))
        self.assertEqual(report["log"][-1], {"kind": "too_many_entries", "text": "too many entries"})
        message = "too many entries: 65536 lines, the launcher's list holds at most 65535"
        self.assertEqual(report["error"], message)
        self.assertEqual(result.err, "quorbel-cli: " + message + "\n")
        self.assertFalse(self.card.exists("romList.lch"))


class WhereTheCardIs(CliTestCase):
    """Without FOLDER and --root the current directory must look like a card;
    a relative FOLDER that is not there is looked for in the root."""

    def test_a_folder_that_is_no_card_is_refused(self):
        home = os.path.join(self._tmp.name, "home")
        os.makedirs(os.path.join(home, "Documents"))
        with open(os.path.join(home, "Documents", "GAME.ROM"), "wb") as f:
            f.write(lf.rom_image(8))
        result = self.run_cli(cwd=home)
        self.assertEqual((result.returncode, result.out), (2, ""))
        self.assertEqual(result.err, "quorbel-cli: " + host_path(home) +
                         ": no program folder here: this folder holds neither a ROMS folder nor "
                         "romList.lch; name the program folder with --root DIR (or give the "
                         "FOLDER to scan inside it)\n")
        report = self.run_json(cwd=home)
        self.assertEqual((report["exit"], report["result"]), (2, None))
        self.assertEqual(report["error"], result.err[len("quorbel-cli: "):-1])
        self.assertEqual(os.listdir(home), ["Documents"])
        # A folder that holds a list, under any spelling, or ROMS, is a card;
        # so is any folder named by FOLDER or --root.
        cases = [({"ROMLIST.LCH": lf.encode_list([])}, ()),
                 ({"ROMS/GAME.ROM": lf.rom_image(8)}, ()),
                 ({}, (".",)),
                 ({}, ("--root", host_path(home)))]
        for files, args in cases:
            with self.subTest(files=sorted(files), args=args):
                shutil.rmtree(home)
                os.makedirs(home)
                for name, data in files.items():
                    Card(home).write(name, data)
                self.assertEqual(self.run_cli(*args, cwd=home).returncode, 0)

    def test_a_root_one_folder_below_the_card_is_refused(self):
        self.card.standard()
        self.run_ok()
        old = self.card.read("romList.lch")
        roms = self.card.path("ROMS")
        message = (host_path(roms) + ": not the program folder: it holds neither a ROMS folder nor "
                   "romList.lch, and the folder above holds romList.lch; name the program folder with "
                   "--root " + host_path(self.card.program_dir))
        # Named by --root, or standing there with a FOLDER inside it.
        for args, cwd in ((("--root", roms), None), (("--root", roms, "SUB"), None), (("SUB",), roms)):
            with self.subTest(args=args):
                result = self.run_cli(*args, cwd=cwd)
                self.assertEqual((result.returncode, result.out), (2, ""), result.err)
                self.assertEqual(result.err, "quorbel-cli: " + message + "\n")
        report = self.run_json("--root", roms)
        self.assertEqual((report["exit"], report["result"], report["error"]), (2, None, message))
        self.assertEqual(sorted(os.listdir(roms)), ["ARKANOID.ROM", "GALAGA.ROM", "NOSIG.ROM", "SUB",
                                                    "readme.txt"])
        self.assertEqual(self.card.read("romList.lch"), old)

    def test_a_card_the_user_may_not_reach_or_read_stops_before_writing(self):
        as_user = as_nobody(self)
        home = scratch_tests.shared_folder("cli-denied")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        program = scratch_tests.copy_program(CLI, home)
        denied = os.strerror(13)  # EACCES
        # Below a folder only its owner enters; a root that others may
        # write and enter but not read, with a ROMS folder and without; a
        # folder on the way to FOLDER that others may enter but not read.
        cases = (("locked/card", "locked", 0o700, "ROMS/GAME.ROM", (), "{card}: {denied}"),
                 ("card", "card", 0o333, "ROMS/GAME.ROM", (), "{card}: {denied}"),
                 ("flat", "flat", 0o333, "GAME.ROM", (), "{card}: {denied}"),
                 ("deep", "deep/ROMS", 0o311, "ROMS/A/GAME.ROM", ("ROMS/A",), "cannot read folder ({denied}): ROMS"))
        for card, closed, mode, image, args, message in cases:
            with self.subTest(card=card):
                card = os.path.join(home, card)
                Card(card).write(image, lf.rom_image(8))
                closed = os.path.join(home, closed)
                os.chmod(closed, mode)
                self.addCleanup(os.chmod, closed, 0o755)
                done = subprocess.run(as_user + [program, "--root", card, *args], env=cli_environment(),
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
                out, err = done.stdout.decode(), done.stderr.decode()
                message = message.format(card=card, denied=denied)
                self.assertEqual((done.returncode, err), (1, f"quorbel-cli: {message}\n"), out)
                self.assertIn(out, ("", message + "\n"))
                self.assertEqual(sorted(n for n in os.listdir(card) if n.startswith("romList")), [])

    def test_a_relative_folder_is_taken_from_the_root_when_not_here(self):
        self.card.standard()
        elsewhere = os.path.dirname(self.card.program_dir)
        report = self.run_json("--root", "card", "ROMS/SUB", cwd=elsewhere)
        self.assertEqual((report["exit"], report["roms_found"]), (0, 1))
        self.assertEqual([l["path"] for l in self.card.list_lines()], ["ROMS\\SUB\\KNIGHT.ROM"])
        # Not there either: the message names both paths it looked for.
        result = self.run_cli("--root", "card", "NOPE", cwd=elsewhere)
        self.assertEqual((result.returncode, result.out), (1, ""))
        self.assertEqual(result.err, "quorbel-cli: NOPE: " + NOT_FOUND_EN + " (looked for " +
                         host_path(os.path.join(elsewhere, "NOPE")) + " and " +
                         host_path(os.path.join(self.card.program_dir, "NOPE")) + ")\n")
        # A folder of that name here is the one meant; outside the root, it is
        # refused with the root named.
        os.makedirs(os.path.join(elsewhere, "ROMS"))
        result = self.run_cli("--root", "card", "ROMS", cwd=elsewhere)
        self.assertEqual(result.returncode, 2, result.err)
        self.assertIn("ROMS: " + OUTSIDE_EN + host_path(self.card.program_dir) + OUTSIDE_EN_END,
                      result.err)


class FailuresOnStandardError(CliTestCase):
    """Every failure: its exit code, and one line "quorbel-cli: MESSAGE" on
    standard error whatever the output asked for; with --json the same
    message is the object's error."""

    def old_list_of_gone_roms(self):
        return self.card.write("romList.lch", lf.encode_list(
            [(7, 8, "EMPTY\\GONE1.ROM", "Gone one"), (7, 8, "EMPTY\\GONE2.ROM", "Gone two")]))

    def no_short_name(self):
        self.card.write("ROMS/Long Folder Name/GAME.ROM", lf.rom_image(8))

    def list_not_writable(self):
        os.makedirs(self.card.path("romList.lch.tmp"))

    def favourites_not_writable(self):
        self.card.write("VRAX.FAV", lf.encode_favourites([("ROMS\\GALAGA.ROM", 7, 3, 16, "G")]))
        os.makedirs(self.card.path("VRAX.FAV.tmp"))

    def empty_folder(self):
        self.old_list_of_gone_roms()
        os.makedirs(self.card.path("EMPTY"))

    CASES = [  # setup, arguments, exit code, the message, natively only
        (None, ("--frobnicate",), 2,
         r"unknown option: --frobnicate \(see 'quorbel-cli --help'\)", False),
        (None, ("NOPE",), 1, r"NOPE: " + re.escape(NOT_FOUND_EN) + r" \(looked for .+NOPE\)",
         False),
        (None, ("--root", "ROMS", "."), 2,
         r".+: " + re.escape(OUTSIDE_EN) + r".+ROMS" + re.escape(OUTSIDE_EN_END), False),
        ("no_short_name", ("ROMS/Long Folder Name",), 1,
         r"folder has no 8\.3 name: Long Folder Name", True),
        ("list_not_writable", (), 5, r"cannot write .+romList\.lch\.tmp: \S.*", False),
        ("empty_folder", ("EMPTY",), 6,
         r"nothing written: the run would remove every line of romList\.lch \(2 in all\), "
         r"and the names typed into it; --force does it anyway", False),
        ("favourites_not_writable", (), 10,
         r"VRAX\.FAV not written: cannot write .+VRAX\.FAV\.tmp: \S.*", False),
    ]

    def test_each_failure_says_one_line_and_exits_with_its_code(self):
        for setup, args, code, message, native_only in self.CASES:
            if native_only and WINE:
                continue
            for style in ((), ("-q",), ("--json",)):
                with self.subTest(args=args, style=style):
                    shutil.rmtree(self.card.program_dir)
                    os.makedirs(self.card.program_dir)
                    self.card.standard()
                    if setup:
                        getattr(self, setup)()
                    result = self.run_cli(*(args + style))
                    self.assertEqual(result.returncode, code, result.out + result.err)
                    lines = result.err.splitlines()
                    self.assertEqual(len(lines), 1, result.err)
                    self.assertRegex(lines[0], "^quorbel-cli: " + message + "$")
                    if style == ("-q",):
                        self.assertEqual(result.out, "")
                    if style == ("--json",):
                        report = json.loads(result.out)
                        check_run_schema(self, report, code)
                        if code != 0:
                            self.assertEqual(report["error"], lines[0][len("quorbel-cli: "):])

    def test_a_failure_names_the_systems_reason(self):
        self.card.standard()
        self.list_not_writable()
        report = self.run_json()
        written = [l for l in report["log"] if l["kind"] == "cannot_write"]
        self.assertEqual(len(written), 1, report["log"])
        # The file that failed: the temporary one, which is a folder here.
        self.assertTrue(written[0]["path"].endswith("romList.lch.tmp"), written[0])
        self.assertEqual(written[0]["text"], "cannot write " + written[0]["path"])
        self.assertEqual(report["error"], written[0]["text"] + ": " + written[0]["reason"])
        if not WINE:
            self.assertEqual(written[0]["reason"], os.strerror(21))  # EISDIR

    def test_standard_output_that_cannot_be_written_exits_7(self):
        self.card.standard()
        self.card.write("VRAX.FAV", lf.encode_favourites([("ROMS\\GALAGA.ROM", 7, 3, 16, "G")]))
        for args in [("--preview",), ("--preview", "--json"), ("--help",), ("--version",),
                     ("show", "VRAX.FAV"), ("--frobnicate", "--json")]:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                done = subprocess.run(cli_command(args), cwd=self.card.program_dir,
                                      env=cli_environment(), stdin=subprocess.DEVNULL, stdout=full,
                                      stderr=subprocess.PIPE, timeout=300)
                err = done.stderr.decode().replace("\r\n", "\n")
                expected = 2 if "--frobnicate" in args else 7
                self.assertEqual(done.returncode, expected, err)
                self.assertIn("quorbel-cli: cannot write to standard output", err)

    def test_a_reader_that_went_away_ends_it_quietly(self):
        if WINE:
            self.skipTest("a pipe closed before the start is a POSIX matter")
        read, write = os.pipe()
        os.close(read)
        done = subprocess.run(cli_command(["--help"]), stdout=write, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=60)
        os.close(write)
        self.assertEqual((done.returncode, done.stderr), (7, b""))

    def test_the_run_does_not_depend_on_who_reads_its_log(self):
        # `quorbel-cli | head -2` on a big card: the reader goes away after two
        # lines, and the run still finishes its list, then says so by its code.
        if WINE:
            self.skipTest("Wine's helper processes keep the pipe open")
        # Lines enough to fill the pipe many times over.
        for n in range(3000):
            self.card.write(f"ROMS/NOSG{n:04d}.ROM", lf.rom_image(8, signature=False))
        self.card.write("ROMS/GALAGA.ROM", lf.rom_image(16))
        command = " ".join(f"'{a}'" for a in cli_command([])) + " | head -2 >/dev/null"
        done = subprocess.run(["bash", "-c", command + "; echo ${PIPESTATUS[0]}"],
                              cwd=self.card.program_dir, env=cli_environment(),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=300)
        self.assertEqual(done.stdout.decode().strip(), "7", done.stderr)
        self.assertEqual(done.stderr, b"")
        self.assertEqual([l["path"] for l in self.card.list_lines()], ["ROMS\\GALAGA.ROM"])


class EmptyingGuard(CliTestCase):
    """A run that would remove every line of the old list writes nothing
    unless --force is given: a mistyped or empty folder must not wipe out
    the names typed into the list."""

    def setUp(self):
        super().setUp()
        self.card.standard()
        # The line lies in the folder scanned: where the run looks, its ROM is gone.
        self.old = lf.encode_list([(7, 8, "ROMS\\EMPTY\\GONE.ROM", "A name typed by hand")])
        self.card.write("romList.lch", self.old)
        self.card.write("romList.lch.bak", b"the backup of an earlier run")
        os.makedirs(self.card.path("ROMS/EMPTY"))

    def test_without_force_nothing_is_written(self):
        for folder in ("ROMS/EMPTY", "ROMS"):  # no ROM at all, or only new ones
            with self.subTest(folder=folder):
                result = self.run_cli(folder)
                self.assertEqual(result.returncode, 6, result.out + result.err)
                # Refused: the line is what the run would remove, not what it removed.
                self.assertIn("would remove from list: ROMS\\EMPTY\\GONE.ROM", result.out.splitlines())
                self.assertNotIn("\nremoved from list:", "\n" + result.out)
                self.assertNotIn(CLOSING_EN["written"], result.out)
                self.assertIn("--force does it anyway", result.err)
                self.assertEqual(self.card.read("romList.lch"), self.old)
                self.assertEqual(self.card.read("romList.lch.bak"), b"the backup of an earlier run")
                self.assertNoTemporaryFiles()

    def test_a_preview_says_that_a_real_run_would_stop_and_why(self):
        real = self.run_json("ROMS/EMPTY")
        self.assertEqual(real["exit"], 6)
        result = self.run_cli("--preview", "ROMS/EMPTY")
        self.assertEqual((result.returncode, result.err), (0, ""))
        lines = result.out.splitlines()
        self.assertIn("a real run would stop here: the run would remove every line of "
                      "romList.lch (1 in all)", lines)
        self.assertEqual(lines[-3:], [
            "A real run would end with exit code 6: " + real["error"] + ".",
            summary(0, 0, 0, 1, 0, 0), CLOSING_EN["preview"]])
        # In French as the other closing lines: the words of quorbel-cli, after
        # the builder's line, which stays English.
        real_fr = self.run_json("--lang", "fr", "ROMS/EMPTY")
        self.assertEqual(real_fr["error"], real["error"].split(", and the names")[0] +
                         ", et les noms qui y ont \u00e9t\u00e9 saisis ; --force le fait quand m\u00eame")
        french = self.run_cli("--preview", "--lang", "fr", "ROMS/EMPTY").out.splitlines()
        self.assertEqual(french[-3], "Une vraie g\u00e9n\u00e9ration finirait avec le code de sortie 6 : "
                         + real_fr["error"] + ".")
        # In JSON's terms: the exit code and the error that the real run gives.
        preview = self.run_json("--preview", "ROMS/EMPTY")
        self.assertEqual((preview["exit"], preview["error"]), (0, None))
        self.assertEqual(preview["real_run"], {"exit_code": 6, "error": real["error"]})
        self.assertEqual(preview["log"][-1]["kind"], "would_stop")
        self.assertEqual(self.card.read("romList.lch"), self.old)
        # Where the real run would go on, the preview says nothing of the kind.
        self.card.write("ROMS/EMPTY/GONE.ROM", lf.rom_image(8))  # back: the run keeps its line
        for args in (("--force", "ROMS/EMPTY"), ("ROMS",)):
            with self.subTest(args=args):
                preview = self.run_json("--preview", *args)
                self.assertEqual((preview["exit"], preview["real_run"]), (0, None))
                self.assertNotIn("would_stop", [l["kind"] for l in preview["log"]])

    def test_force_writes_as_before(self):
        result = self.run_cli("--force", "ROMS/EMPTY")
        self.assertEqual((result.returncode, result.err), (0, ""))
        self.assertIn("removed from list: ROMS\\EMPTY\\GONE.ROM", result.out.splitlines())
        self.assertEqual(result.out.splitlines()[-2:],
                         [summary(0, 0, 0, 1, 0, 0), CLOSING_EN["written"]])
        self.assertEqual(self.card.list_lines(), [])
        self.assertEqual(self.card.read("romList.lch.bak"), self.old)

    def test_a_list_that_keeps_one_line_is_written(self):
        self.card.write("romList.lch", lf.encode_list(
            [(7, 16, "ROMS\\GALAGA.ROM", "Galaga typed"), (7, 8, "ROMS\\GONE.ROM", "Gone")]))
        self.run_ok()
        self.assertIn("Galaga typed", [l["name"] for l in self.card.list_lines()])


class OneRunPerCard(CliTestCase):
    """A run that holds the card keeps out a second one, also one with
    another temporary folder (another account, a task as SYSTEM, a script
    that sets TEMP): that one waits, then writes nothing and exits 9."""

    def test_a_run_with_another_temporary_folder_waits_then_writes_nothing(self):
        self.card.write("ROMS/GALAGA.ROM", lf.rom_image(16))
        # The first run logs the removal of the lines whose ROMs are gone
        # while it holds the card, and stops there once its output is full,
        # until this test reads it.
        gone = [(7, 16, f"ROMS\\G{i:05d}.ROM", f"Gone {i}") for i in range(5000)]
        old = lf.encode_list([(7, 16, "ROMS\\GALAGA.ROM", "Galaga typed")] + gone)
        self.card.write("romList.lch", old)
        temps = [os.path.join(self._tmp.name, name) for name in ("temp-first", "temp-second")]
        for temp in temps:
            os.makedirs(temp)
        first = subprocess.Popen(cli_command([], temps[0]), cwd=self.card.program_dir,
                                 env=temp_environment(temps[0]), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            # Under Wine, the end of the output is not seen: its helpers keep
            # the pipe open after the run ends.
            seen = b""
            deadline = time.monotonic() + 60
            while b"removed from list" not in seen and time.monotonic() < deadline:
                if select.select([first.stdout], [], [], 0.5)[0]:
                    chunk = os.read(first.stdout.fileno(), 4096)
                    if not chunk:
                        break
                    seen += chunk
            self.assertIn(b"removed from list", seen)
            begin = time.monotonic()
            second = self.run_cli("--json", env=temp_environment(temps[1]), temp=temps[1])
            self.assertGreaterEqual(time.monotonic() - begin, 2.9)
        finally:
            threading.Thread(target=first.stdout.read, daemon=True).start()
            try:
                code = first.wait(timeout=120)
            except subprocess.TimeoutExpired:
                first.kill()
                raise
        self.assertEqual(second.returncode, 9, second.out + second.err)
        self.assertEqual(second.err, "quorbel-cli: another run is writing this card: "
                         + host_path(self.card.program_dir) + "\n")
        self.assertEqual(json.loads(second.out)["log"][-1]["kind"], "card_busy")
        self.assertEqual(code, 0)
        self.assertEqual([(l["path"], l["name"]) for l in self.card.list_lines()],
                         [("ROMS\\GALAGA.ROM", "Galaga typed")])
        self.assertEqual(self.card.read("romList.lch.bak"), old)
        self.assertNoTemporaryFiles()


class NamesThatCannotBeRead(CliTestCase):
    """A list or ".bak" whose names cannot be read is kept by every writer
    unless --force is given; a preview of such a run says where the real one
    would stop."""

    def setUp(self):
        super().setUp()
        self.card.standard()
        self.run_ok()
        self.list = self.card.read("romList.lch")
        self.damaged = lf.encode_list([(7, 16, "ROMS\\GALAGA.ROM", "Galaga typed")])[:-1]

    WRITERS = [  # what writes, the list it finds
        ("run", (), None),
        ("run without updating the list", ("--no-update-list",), None),
        ("run on an emptied list", (), b""),
        ("names import", ("names", "import", "edited.csv"), None),
        ("names tidy", ("names", "tidy", "--all"), None),
    ]

    def test_a_damaged_backup_is_kept_by_every_writer(self):
        backup = host_path(self.card.path("romList.lch.bak"))
        for what, args, list_bytes in self.WRITERS:
            with self.subTest(what):
                listed = self.list if list_bytes is None else list_bytes
                self.card.write("romList.lch", listed)
                self.card.write("romList.lch.bak", self.damaged)
                self.card.write("edited.csv", b"path,size_kib,name\r\nROMS\\GALAGA.ROM,16,Galaga\r\n")
                if not listed:
                    # An empty list is replaced without a copy of it, so the
                    # ".bak" is not at stake.
                    self.run_ok(*args)
                    self.assertEqual(self.card.read("romList.lch.bak"), self.damaged)
                    continue
                refused = self.run_cli(*args)
                self.assertEqual(refused.returncode, 6, refused.out + refused.err)
                self.assertIn("nothing written: the names in this file cannot be read (damaged: ", refused.err)
                self.assertTrue(refused.err.endswith(f"): {backup}; --force writes anyway\n"), refused.err)
                self.assertEqual(self.card.read("romList.lch.bak"), self.damaged)
                self.assertEqual(self.card.read("romList.lch"), listed)
                self.assertNoTemporaryFiles()
                self.run_ok(*args, "--force")
                self.assertEqual(self.card.read("romList.lch.bak"), listed)

    def test_a_preview_says_that_a_real_run_would_keep_the_names(self):
        cases = [("a damaged list", (), "romList.lch", self.damaged, None),
                 ("a damaged backup", ("--no-update-list",), "romList.lch.bak", self.list, self.damaged)]
        for what, args, damaged_file, list_bytes, backup in cases:
            with self.subTest(what):
                self.card.write("romList.lch", list_bytes)
                if backup is not None:
                    self.card.write("romList.lch.bak", backup)
                real = self.run_json(*args)
                self.assertEqual(real["exit"], 6)
                path = host_path(self.card.path(damaged_file))
                reason = real["error"][len("nothing written: "):-len("; --force writes anyway")]
                self.assertTrue(reason.endswith(f"): {path}"), reason)
                result = self.run_cli("--preview", *args)
                self.assertEqual((result.returncode, result.err), (0, ""))
                lines = result.out.splitlines()
                self.assertIn("a real run would stop here: " + reason, lines)
                self.assertEqual(lines[-3:-2], ["A real run would end with exit code 6: " + real["error"] + "."])
                preview = self.run_json("--preview", *args)
                self.assertEqual((preview["exit"], preview["error"]), (0, None))
                self.assertEqual(preview["real_run"], {"exit_code": 6, "error": real["error"]})
                self.assertIn(("would_stop", path), [(l["kind"], l.get("path")) for l in preview["log"]])
                self.assertEqual(self.card.read("romList.lch"), list_bytes)
                # Forced, the real run goes on, and so does its preview.
                preview = self.run_json("--preview", "--force", *args)
                self.assertEqual(preview["real_run"], None)


class CutOffRunRestore(CliTestCase):
    """What a run cut off by a power cut left, the next run puts back, and
    only that: a ".tmp" no older than the list and its ".bak". The preview
    says exactly what the real run then puts back."""

    def lists(self):
        def named(prefix):
            return lf.encode_list(sorted((lf.SECTION_LETTERS.index(prefix[0]), size, path, f"{prefix} {i}")
                                         for i, (_, path, size, _) in enumerate(sorted(STANDARD_LINES))))
        typed = named("Typed")
        return {"typed": typed, "older": named("Older"), "newer": named("Newer"), "cut": typed[:-1],
                "empty": b""}

    # Files oldest first (list, tmp, bak: their bytes), the exit code, the
    # file put back from, what the list's names and the ".bak" are after.
    ROWS = [
        ("emptied list, whole tmp", [("list", "empty"), ("bak", "older"), ("tmp", "typed")], 0, ".tmp",
         "Typed", "typed"),
        ("missing list, whole tmp", [("bak", "older"), ("tmp", "typed")], 0, ".tmp", "Typed", "typed"),
        ("deleted list, tmp older than bak", [("tmp", "typed"), ("bak", "older")], 0, None, "scanned", "older"),
        ("cut list, bak of another list", [("bak", "older"), ("list", "cut"), ("tmp", "typed")], 6, None,
         "cut", "older"),
        ("cut list, no bak", [("list", "cut"), ("tmp", "typed")], 6, ".tmp", "Typed", "cut"),
        ("cut list, bak that holds it", [("bak", "typed"), ("list", "cut"), ("tmp", "newer")], 0, ".tmp",
         "Newer", "newer"),
        ("cut list, older tmp", [("tmp", "typed"), ("list", "cut")], 6, None, "cut", None),
        ("emptied list, no tmp", [("bak", "older"), ("list", "empty")], 0, ".bak", "Older", "older"),
        ("emptied list, cut tmp", [("list", "empty"), ("bak", "older"), ("tmp", "cut")], 0, ".bak", "Older",
         "older"),
    ]

    def lay_out(self, files):
        lists = self.lists()
        self.lay_out_files([({"list": "romList.lch", "tmp": "romList.lch.tmp", "bak": "romList.lch.bak"}[which],
                             lists[bytes_name]) for which, bytes_name in files])

    def lay_out_files(self, files):
        """The launcher's files, theirs and their copies, as given (name,
        bytes), oldest first; the others gone."""
        for name in ("romList.lch", "VRAX.FAV"):
            for copy in ("", ".tmp", ".bak"):
                if self.card.exists(name + copy):
                    os.remove(self.card.path(name + copy))
        moment = time.time() - 1000
        for name, data in files:
            self.card.write(name, data)
            moment += 10  # the next one newer, far beyond a FAT clock's two seconds
            os.utime(self.card.path(name), (moment, moment))

    def test_each_case_in_a_real_run_and_its_preview(self):
        self.card.standard()
        lists = self.lists()
        path = host_path(self.card.path("romList.lch"))
        for what, files, exit_code, source, names_after, backup_after in self.ROWS:
            with self.subTest(what):
                self.lay_out(files)
                preview = self.run_json("--preview")
                real = self.run_json()
                self.assertEqual(real["exit"], exit_code, real["error"])
                restored = [l for l in real["log"] if l["kind"] == "restored"]
                would = [l for l in preview["log"] if l["kind"] == "would_restore"]
                self.assertEqual(len(restored), 1 if source else 0, restored)
                if source:
                    text = restored[0]["text"]
                    self.assertTrue(text.startswith(f"restored from romList.lch{source} ("), text)
                    self.assertTrue(text.endswith(f"): {path}"), text)
                    self.assertIn(restored[0]["reason"] + ": an earlier run was cut off", text)
                    self.assertEqual(restored[0]["path"], path)
                    self.assertEqual([l["text"] for l in would], ["a real run would restore from " + text[14:]])
                else:
                    self.assertEqual(would, [])
                self.assertEqual(preview["exit"], 0)
                self.assertEqual(preview["real_run"] and preview["real_run"]["exit_code"],
                                 exit_code or None)
                if exit_code == 0:
                    self.assertEqual((preview["new_count"], preview["kept_count"]),
                                     (real["new_count"], real["kept_count"]))
                if names_after == "cut":
                    self.assertEqual(self.card.read("romList.lch"), lists["cut"])
                else:
                    names = [l["name"] for l in self.card.list_lines()]
                    scanned = names_after == "scanned"
                    self.assertTrue(names and all(n.endswith(".ROM") if scanned else n.startswith(names_after)
                                                  for n in names), names)
                if backup_after is None:
                    self.assertFalse(self.card.exists("romList.lch.bak"))
                else:
                    self.assertEqual(self.card.read("romList.lch.bak"), lists[backup_after])

    def test_a_names_preview_says_where_the_restore_would_stop(self):
        """A damaged file beside a whole, newer ".tmp" while its ".bak"
        holds another one: each names command for real stops there (exit
        6), and its preview says so and exits 0."""
        self.card.standard()
        self.run_ok()
        lists = self.lists()
        favourites = lf.encode_favourites([("ROMS\\GALAGA.ROM", 7, 0, 16, "G")] * 3)
        layouts = [
            ("the list", [("romList.lch.bak", lists["older"]), ("romList.lch", lists["cut"]),
                          ("romList.lch.tmp", lists["typed"])]),
            ("the favourites", [("romList.lch", self.card.read("romList.lch")),
                                ("VRAX.FAV.bak", lf.encode_favourites([("ROMS\\ARKANOID.ROM", 1, 0, 32, "A")])),
                                ("VRAX.FAV", favourites[:-1]), ("VRAX.FAV.tmp", favourites)]),
        ]
        self.card.write("edited.csv", b"path,size_kib,name\r\nROMS\\GALAGA.ROM,16,Galaga\r\n")
        for command in (("names", "import", "edited.csv"), ("names", "tidy")):
            for what, files in layouts:
                with self.subTest(command=command[1], damaged=what):
                    self.lay_out_files(files)
                    real = self.run_cli(*command, "--json")
                    error = json.loads(real.out)["error"]
                    self.assertEqual(real.returncode, 6, real.out + real.err)
                    text = self.run_cli(*command, "--preview")
                    self.assertEqual((text.returncode, text.err), (0, ""))
                    self.assertIn(f"A real run would end with exit code 6: {error}.", text.out.splitlines())
                    preview = self.run_cli(*command, "--preview", "--json")
                    report = json.loads(preview.out)
                    self.assertEqual((preview.returncode, report["error"], report["real_run"]),
                                     (0, None, {"exit_code": 6, "error": error}))
                    self.assertIn("would_stop", [l["kind"] for l in report["log"]])
                    damaged, damaged_bytes = files[-2]
                    self.assertEqual(self.card.read(damaged), damaged_bytes)

    def test_no_favourites_leaves_every_favourites_file_alone(self):
        self.card.standard()
        favourites = lf.encode_favourites([("ROMS\\GALAGA.ROM", 7, 0, 16, "G")] * 3)
        self.card.write("VRAX.FAV", favourites[:20])
        self.card.write("VRAX.FAV.tmp", favourites)
        self.run_ok("--no-favourites")
        self.assertEqual((self.card.read("VRAX.FAV"), self.card.read("VRAX.FAV.tmp")),
                         (favourites[:20], favourites))
        self.assertFalse(self.card.exists("VRAX.FAV.bak"))


class LinesOfImagesThatAreThere(CliTestCase):
    """A line goes only when its image is gone: what lies outside the folder
    scanned, and an image or folder that cannot be read, keeps its line with
    its typed name and its favourites."""

    def typed_card(self):
        """The standard card after a run, each line's name typed by hand, two
        favourites."""
        self.card.standard()
        self.run_ok()
        typed = [(lf.SECTION_LETTERS.index(l["section"]), l["size_kib"], l["path"],
                  "Typed " + l["name"]) for l in self.card.list_lines()]
        self.card.write("romList.lch", lf.encode_list(sorted(typed)))
        self.card.write("VRAX.FAV", lf.encode_favourites(
            [("ROMS\\GALAGA.ROM", 7, 0, 16, "G"), ("ROMS\\SUB\\KNIGHT.ROM", 11, 0, 48, "K")]))
        return {l["path"]: l["name"] for l in self.card.list_lines()}

    def test_a_run_on_a_sub_folder_keeps_the_lines_outside_it(self):
        typed = self.typed_card()
        self.card.write("ROMS/NEW/ZANAC.ROM", lf.rom_image(24))
        # As the man page shows it: the card's root, and one folder below it.
        result = self.run_ok("--root", host_path(self.card.program_dir),
                             host_path(self.card.path("ROMS/NEW")))
        lines = result.out.splitlines()
        self.assertIn("kept as they are (not looked at): 3 lines outside the folder scanned", lines)
        self.assertEqual(lines[-4:], [
            summary(1, 7, 1, 0, 0, 0),  # each typed name has a second line
            "Lines of the old list kept as they were (their ROMs lie outside the folder scanned "
            "or could not be read): 3.",
            "VRAX.FAV: 2 kept, 0 removed.", CLOSING_EN["written"]])
        self.assertFalse(any(l.startswith("removed from list") for l in lines), lines)
        written = {l["path"]: l["name"] for l in self.card.list_lines()}
        self.assertEqual(written, dict(typed, **{"ROMS\\NEW\\ZANAC.ROM": "ZANAC.ROM"}))
        report = self.run_json("--preview", "ROMS/NEW")
        self.assertEqual((report["unchecked_count"], report["removed_count"]), (3, 0))

    def test_without_updating_the_list_an_empty_folder_writes_nothing(self):
        self.typed_card()
        before = (self.card.read("romList.lch"), self.card.read("VRAX.FAV"))
        os.makedirs(self.card.path("ROMS/EMPTY"))
        result = self.run_cli("--no-update-list", "ROMS/EMPTY")
        self.assertEqual(result.returncode, 6, result.out + result.err)
        self.assertIn("--force does it anyway", result.err)
        self.assertEqual((self.card.read("romList.lch"), self.card.read("VRAX.FAV")), before)
        self.assertNoTemporaryFiles()

    def test_an_image_or_folder_that_cannot_be_read_keeps_its_line(self):
        as_user = as_nobody(self)
        # A card and a copy of the program that nobody may reach.
        home = scratch_tests.shared_folder("cli-nobody")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        program = scratch_tests.copy_program(CLI, home)
        self.card = Card(os.path.join(home, "card"))
        typed = self.typed_card()
        self.card.write("ROMS/NOSEARCH/ZANAC.ROM", lf.rom_image(24))
        self.run_ok()
        typed["ROMS\\NOSEARCH\\ZANAC.ROM"] = "ZANAC.ROM"
        for folder, _, files in os.walk(self.card.program_dir):
            os.chmod(folder, 0o777)
            for name in files:
                os.chmod(os.path.join(folder, name), 0o666)
        os.chmod(self.card.path("ROMS/GALAGA.ROM"), 0)
        os.chmod(self.card.path("ROMS/SUB"), 0)
        os.chmod(self.card.path("ROMS/NOSEARCH"), 0o444)  # its names readable, nothing else
        self.addCleanup(os.chmod, self.card.path("ROMS/SUB"), 0o755)
        self.addCleanup(os.chmod, self.card.path("ROMS/NOSEARCH"), 0o755)
        denied = os.strerror(13)  # EACCES
        done = subprocess.run(as_user + [program], cwd=self.card.program_dir, env=cli_environment(),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        out, err = done.stdout.decode(), done.stderr.decode()
        self.assertEqual(done.returncode, 0, out + err)
        expected = [f"rejected (cannot read: {denied}): ROMS\\GALAGA.ROM",
                    f"cannot read folder ({denied}): ROMS\\SUB",
                    f"cannot read folder ({denied}): ROMS\\NOSEARCH"]
        for line in expected:
            self.assertIn(line, out.splitlines())
            self.assertIn("quorbel-cli: " + line, err.splitlines())
        self.assertIn("kept as they are (not looked at): 3 lines of ROMs that could not be read",
                      out.splitlines())
        self.assertIn("VRAX.FAV: 2 kept, 0 removed.", out.splitlines())
        self.assertEqual({l["path"]: l["name"] for l in self.card.list_lines()}, typed)

    def test_a_huge_image_is_listed_at_the_limit_and_said(self):
        self.card.standard()
        path = self.card.write("ROMS/HUGE.ROM", b"AB")
        os.truncate(path, 5 << 30)  # sparse: no disk space used
        lines = self.run_ok().out.splitlines()
        self.assertIn("size over 65535 KiB (5242880 KiB), listed as 65535 KiB: ROMS\\HUGE.ROM",
                      lines)
        sizes = {l["path"]: l["size_kib"] for l in self.card.list_lines()}
        self.assertEqual(sizes["ROMS\\HUGE.ROM"], 65535)


class TerminalSafeLog(CliTestCase):
    """A name's control bytes reach the text log as escapes, as show shows
    them, so that no name can forge a line or clear the terminal; JSON keeps
    them as they are."""

    # A list keeps its paths upper case and at most 31 bytes long.
    FORGED = "ROMS\\\x1b[2J\r\nWRITTEN.\n.ROM"
    SHOWN = r"ROMS\\\x1b[2J\r\nWRITTEN.\n.ROM"  # the backslash doubled before an escape

    def test_control_bytes_are_escaped_in_the_text_log(self):
        self.card.standard()
        self.card.write("romList.lch", lf.encode_list(
            [(7, 16, "ROMS\\GALAGA.ROM", "Galaga"), (7, 8, self.FORGED, "Forged")]))
        if not WINE:
            self.card.write("ROMS/evil\nromList.lch written.\n\x1b[2Jx.rom", lf.rom_image(8))
        # That image has no 8.3 name on this disk: the forged line goes only with --force.
        result = self.run_ok("--force")
        lines = result.out.splitlines()
        self.assertIn("removed from list: " + self.SHOWN, lines)
        if not WINE:
            self.assertIn("rejected (no 8.3 name): ROMS\\evil\\nromList.lch written.\\n\\x1b[2Jx.rom",
                          lines)
        self.assertEqual(lines.count(CLOSING_EN["written"]), 1, lines)
        self.assertEqual([c for c in result.out if ord(c) < 0x20 and c != "\n" or c == "\x7f"], [])
        self.card.write("romList.lch", lf.encode_list(
            [(7, 16, "ROMS\\GALAGA.ROM", "Galaga"), (7, 8, self.FORGED, "Forged")]))
        report = self.run_json("--force")
        self.assertIn({"kind": "removed", "path": self.FORGED,
                       "text": "removed from list: " + self.FORGED}, report["log"])


def file_system_of(path):
    """The type of the mount that holds path, as /proc/self/mountinfo says."""
    device = os.stat(path).st_dev
    wanted = f"{os.major(device)}:{os.minor(device)}"
    with open("/proc/self/mountinfo") as table:
        for line in table:
            fields = line.split()
            if fields[2] == wanted:
                return fields[fields.index("-") + 1]
    return None


class CopyOnADiskWithoutShortNames(CliTestCase):
    """The card copied onto this machine's disk: its long-named images have
    no 8.3 name there. The run says why, once, and removes no line of the
    old list beside them unless told to."""

    ADVICE = "run on the card itself, mounted as vfat, rather than a copy"

    def setUp(self):
        if WINE or not os.path.exists("/proc/self/mountinfo"):
            self.skipTest("a Linux disk, which keeps no 8.3 names, seen by the Linux build")
        super().setUp()
        self.file_system = file_system_of(self.card.program_dir)
        self.card.write("ROMS/GALAGA.ROM", lf.rom_image(16))
        self.card.write("ROMS/My Game.rom", lf.rom_image(8))
        self.card.write("ROMS/Other Game.rom", lf.rom_image(8))
        # The list as it was made on the card, where "My Game.rom" is MYGAME~1.ROM.
        self.old = lf.encode_list([(1, 8, "ROMS\\MYGAME~1.ROM", "A name typed by hand"),
                                   (7, 16, "ROMS\\GALAGA.ROM", "Galaga")])
        self.card.write("romList.lch", self.old)

    def explanation(self, images):
        return (f"no 8.3 names on this file system ({self.file_system}): {images} images left "
                f"without one; {self.ADVICE}")

    def test_nothing_is_written_and_the_message_says_why(self):
        result = self.run_cli()
        self.assertEqual(result.returncode, 6, result.out + result.err)
        lines = result.out.splitlines()
        self.assertIn(self.explanation(2), lines)
        self.assertEqual([l for l in lines if "8.3 names on this" in l], [self.explanation(2)])
        self.assertIn("nothing written: 2 images have no 8.3 name on this file system, and the run "
                      "would remove 1 line of romList.lch", lines)
        self.assertIn("quorbel-cli: " + self.explanation(2), result.err.splitlines())
        self.assertEqual(self.card.read("romList.lch"), self.old)
        self.assertFalse(self.card.exists("romList.lch.bak"))
        self.assertNoTemporaryFiles()

    def test_json_gives_the_file_system_and_the_count(self):
        report = self.run_json()
        self.assertEqual(report["exit"], 6)
        said = [l for l in report["log"] if l["kind"] == "no_short_names"]
        self.assertEqual(said, [{"kind": "no_short_names", "path": "ROMS", "reason": self.file_system,
                                 "text": self.explanation(2)}])
        self.assertTrue(report["error"].startswith("nothing written: 2 images"), report["error"])
        self.assertEqual(self.card.read("romList.lch"), self.old)
        # A preview says that a real run would stop, with that run's own words.
        preview = self.run_json("--preview")
        self.assertEqual((preview["exit"], preview["real_run"]),
                         (0, {"exit_code": 6, "error": report["error"]}))
        self.assertTrue(report["error"].endswith("; --force writes anyway"), report["error"])

    def test_force_writes_and_a_run_that_removes_nothing_goes_on(self):
        result = self.run_cli("--force")
        self.assertEqual(result.returncode, 0, result.out + result.err)
        self.assertEqual([l["path"] for l in self.card.list_lines()], ["ROMS\\GALAGA.ROM"])
        self.assertEqual(self.card.read("romList.lch.bak"), self.old)
        # Now no line would go: the run writes, and still says why two are missing.
        result = self.run_cli()
        self.assertEqual(result.returncode, 0, result.out + result.err)
        self.assertIn(self.explanation(2), result.out.splitlines())

    def test_lines_below_a_folder_without_a_name_stay_and_the_guard_counts_it(self):
        for name in ("My Game.rom", "Other Game.rom"):
            os.remove(self.card.path("ROMS/" + name))
        self.card.write("ROMS/Long Folder/K.ROM", lf.rom_image(16))
        typed = [(7, 16, "ROMS\\GALAGA.ROM", "Galaga"), (11, 16, "ROMS\\LONGFO~1\\K.ROM", "Knightmare")]
        self.card.write("romList.lch", lf.encode_list(typed))
        result = self.run_cli()
        self.assertEqual(result.returncode, 0, result.out + result.err)
        lines = result.out.splitlines()
        self.assertIn("skipped folder without 8.3 name: ROMS\\Long Folder", lines)
        self.assertIn("kept as they are (not looked at): 1 line where 8.3 names could not be told", lines)
        self.assertFalse([l for l in lines if l.startswith("removed from list:")], lines)
        self.assertEqual({(l["path"], l["name"]) for l in self.card.list_lines()},
                         {("ROMS\\LONGFO~1\\K.ROM", "Knightmare"), ("ROMS\\GALAGA.ROM", "Galaga")})
        # A line that does go, beside that folder, stops the run as an image would.
        old = lf.encode_list([(7, 8, "ROMS\\GONE.ROM", "Gone")] + typed)
        self.card.write("romList.lch", old)
        result = self.run_cli()
        self.assertEqual(result.returncode, 6, result.out + result.err)
        self.assertIn("nothing written: 1 folder has no 8.3 name on this file system, and the run would "
                      "remove 1 line of romList.lch", result.out.splitlines())
        self.assertEqual(self.card.read("romList.lch"), old)


def terminal_screen(text, columns):
    """What a terminal of that width shows after the text: its lines, and
    whether any line ran past the last column."""
    lines, line, cursor, wrapped = [], [], 0, False
    for char in text:
        if char == "\r":
            cursor = 0
        elif char == "\n":
            lines.append("".join(line).rstrip())
            line, cursor = [], 0
        else:
            if cursor >= columns:
                wrapped = True
            line[cursor:cursor + 1] = [char]
            cursor += 1
    lines.append("".join(line).rstrip())
    return {"lines": lines, "wrapped": wrapped}


class Interrupt(CliTestCase):
    def setUp(self):
        super().setUp()
        if WINE:
            self.skipTest("Ctrl-C is not sent to a program under Wine here")

    def start_on_terminal(self, *args, columns=None):
        """The program with its standard error on a pseudo-terminal."""
        master, slave = pty.openpty()
        if columns is not None:
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        process = subprocess.Popen(cli_command(args), cwd=self.card.program_dir,
                                   env=cli_environment(), stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        return process, master

    def read_terminal(self, master, until=None, timeout=30):
        seen = b""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and (until is None or until not in seen):
            ready, _, _ = select.select([master], [], [], 0.5)
            if ready:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the program has closed its end
                    break
                if not chunk:
                    break
                seen += chunk
        return seen

    def big_card(self):
        # Enough images without signature, each read at several places, for
        # the scan to last long after its first progress line.
        folder = self.card.path("ROMS")
        os.makedirs(folder)
        for i in range(4096):
            with open(os.path.join(folder, f"S{i:04d}.ROM"), "wb") as f:
                f.truncate(40000)
        return self.card.write("romList.lch", b"an old list that must stay")

    def interrupt(self, times):
        old_list = self.big_card()
        process, master = self.start_on_terminal()
        seen = self.read_terminal(master, until=b"entries looked at")
        self.assertIn(b"Scanning... 0 entries looked at, 0 ROMs found", seen)
        for _ in range(times):
            process.send_signal(signal.SIGINT)
        out, _ = process.communicate(timeout=120)
        self.read_terminal(master, timeout=1)
        os.close(master)
        self.assertEqual(process.returncode, 130)
        with open(old_list, "rb") as f:
            self.assertEqual(f.read(), b"an old list that must stay")
        self.assertFalse(self.card.exists("romList.lch.bak"))
        return out.decode()

    def test_ctrl_c_cancels_the_scan(self):
        self.assertEqual(self.interrupt(1).splitlines()[-1], "cancelled")
        self.assertNoTemporaryFiles()

    def test_progress_line_counts_the_roms_found(self):
        for i in range(200):
            self.card.write(f"ROMS/G{i:03d}.ROM", lf.rom_image(8))
        process, master = self.start_on_terminal()
        process.communicate(timeout=60)
        seen = self.read_terminal(master, timeout=2).decode()
        os.close(master)
        self.assertEqual(process.returncode, 0)
        # Every record is an image taken up, so the two counts go together.
        drawn = re.findall(r"\rScanning\.\.\. (\d+) entr(?:y|ies) looked at, (\d+) ROMs? found", seen)
        self.assertEqual(drawn[0], ("0", "0"), seen)
        for entries, roms in drawn:
            self.assertEqual(entries, roms, seen)

    def test_ctrl_c_twice_in_a_row_is_one_request(self):
        # A terminal signals the whole process group: both come at once.
        self.assertEqual(self.interrupt(2).splitlines()[-1], "cancelled")

    def test_timeout_sends_int_to_the_group_and_the_run_is_cancelled(self):
        # Large images without signature: each is read at many places, so the
        # scan outlasts the timeout by far.
        folder = self.card.path("ROMS")
        os.makedirs(folder)
        for i in range(20000):
            with open(os.path.join(folder, f"S{i:05d}.ROM"), "wb") as f:
                f.truncate(128 * 1024)
        old = self.card.write("romList.lch", lf.encode_list([(1, 8, "ROMS\\A.ROM", "Typed")]))
        with open(old, "rb") as f:
            old_bytes = f.read()
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(["timeout", "--preserve-status", "-s", "INT", "0.3"] +
                                  cli_command([]), cwd=self.card.program_dir, env=cli_environment(),
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=300)
            out.seek(0)
            err.seek(0)
            lines = out.read().decode().splitlines()
            errors = err.read().decode()
        self.assertEqual(done.returncode, 130, errors)
        self.assertEqual(lines[-1], "cancelled")
        self.assertEqual(errors, "quorbel-cli: cancelled\n")
        self.assertEqual(self.card.read("romList.lch"), old_bytes)
        self.assertFalse(self.card.exists("romList.lch.bak"))
        self.assertNoTemporaryFiles()

    def test_progress_line_fits_the_terminal_and_leaves_nothing(self):
        for i in range(3000):
            self.card.write(f"ROMS/G{i:04d}.ROM", lf.rom_image(8))
        for columns in (20, 40, 200):
            with self.subTest(columns=columns):
                process, master = self.start_on_terminal("--preview", columns=columns)
                process.communicate(timeout=60)
                seen = self.read_terminal(master, timeout=2).decode()
                os.close(master)
                self.assertEqual(process.returncode, 0)
                self.assertIn("Scanning", seen)
                screen = terminal_screen(seen, columns)
                self.assertFalse(screen["wrapped"], repr(seen))
                self.assertEqual(screen["lines"], [""], repr(seen))
                for piece in re.split("[\r\n]", seen):
                    self.assertLess(len(piece), columns, repr(piece))

    def test_progress_line_is_erased_and_only_on_a_terminal(self):
        self.card.standard()
        process, master = self.start_on_terminal()
        out, _ = process.communicate(timeout=60)
        seen = self.read_terminal(master, timeout=2).decode()
        os.close(master)
        self.assertEqual(process.returncode, 0)
        first = "Scanning... 0 entries looked at, 0 ROMs found"
        self.assertTrue(seen.startswith("\r" + first), repr(seen))
        self.assertTrue(seen.endswith("\r" + " " * len(first) + "\r"), repr(seen))
        self.assertNotIn("Scanning", out.decode())
        process, master = self.start_on_terminal("--json")
        process.communicate(timeout=60)
        self.assertEqual(self.read_terminal(master, timeout=2), b"")
        os.close(master)


class Languages(CliTestCase):
    # The singular for 0 and 1, as French has it.
    FRENCH_SUMMARY = ("3 ROM trouv\u00e9es, 3 entr\u00e9es dans la liste (3 nouvelles, "
                      "0 retir\u00e9e, 0 conserv\u00e9e), 1 rejet\u00e9e.")

    def test_french_closing_lines(self):
        self.card.standard()
        self.card.write("VRAX.FAV", lf.encode_favourites([("ROMS\\GALAGA.ROM", 7, 0, 16, "G")]))
        for env, args in [(cli_environment(LANG="fr_FR.UTF-8"), ()),
                          (cli_environment(LC_MESSAGES="fr_CA.UTF-8"), ()),
                          (cli_environment(), ("--lang", "fr"))]:
            with self.subTest(args=args):
                if self.card.exists("romList.lch"):  # every run a first one
                    os.remove(self.card.path("romList.lch"))
                lines = self.run_ok(*args, env=env).out.splitlines()
                self.assertEqual(lines[-3:], [self.FRENCH_SUMMARY,
                                              "VRAX.FAV : 1 conserv\u00e9, 0 retir\u00e9.",
                                              "romList.lch \u00e9crit."])
        preview = self.run_ok("--preview", "--lang", "fr").out.splitlines()
        self.assertEqual(preview[-1], "Aper\u00e7u - rien n'a \u00e9t\u00e9 \u00e9crit.")

    def test_first_variable_set_decides_and_the_option_wins(self):
        self.card.standard()
        for env, args in [(cli_environment(LC_ALL="C", LANG="fr_FR.UTF-8"), ()),
                          (cli_environment(LANG="fr_FR.UTF-8"), ("--lang", "en"))]:
            with self.subTest(args=args):
                self.assertEqual(self.run_ok(*args, env=env).out.splitlines()[-1],
                                 CLOSING_EN["written"])


class QuietAndOddInput(CliTestCase):
    def test_quiet_success_prints_nothing(self):
        self.card.standard()
        result = self.run_ok("--quiet")
        self.assertEqual((result.out, result.err), ("", ""))
        self.assertTrue(self.card.exists("romList.lch"))

    def test_quiet_keeps_the_warnings_of_the_limits(self):
        for i in range(256):
            self.card.write(f"ROMS/A{i:03d}.ROM", lf.rom_image(8))
        self.card.write("ROMS/NOSIG.ROM", lf.rom_image(8, signature=False))
        result = self.run_ok("-q")
        self.assertEqual((result.out, result.err),
                         ("WARNING: section A has 256 ROMs (VRAX limit 255)\n", ""))
        self.assertIn("rejected (no AB signature): ROMS\\NOSIG.ROM", self.run_ok().out)

    def test_damaged_old_files_are_logged_and_replaced(self):
        self.card.standard()
        self.card.write("romList.lch", b"Korvaden Rom File List, but cut short")
        self.card.write("VRAX.FAV", b"not favourites at all")
        # Its names cannot be read: nothing is written without --force, and
        # the message names the file and the cause, on standard error and in JSON.
        result = self.run_cli("--json")
        report = json.loads(result.out)
        self.assertEqual((result.returncode, report["exit_code"], report["result"]), (6, 6, -5))
        path = host_path(self.card.path("romList.lch"))
        self.assertEqual(report["error"], "nothing written: the names in this file cannot be read "
                         f"(damaged: not a list file): {path}; --force writes anyway")
        self.assertEqual(result.err.replace("\r\n", "\n"), f"quorbel-cli: {report['error']}\n")
        self.assertEqual([(l["kind"], l["path"], l["reason"]) for l in report["log"]][-1:],
                         [("nothing_written", path, "damaged: not a list file")])
        self.assertEqual(self.card.read("romList.lch"), b"Korvaden Rom File List, but cut short")
        self.assertFalse(self.card.exists("romList.lch.bak"))
        report = self.run_json("--force")
        self.assertEqual(report["exit"], 0)
        self.assertIn("existing romList.lch ignored (unreadable)", log_texts(report))
        self.assertEqual((report["new_count"], report["fav_written"]), (3, 0))
        self.assertEqual(self.card.read("romList.lch.bak"), b"Korvaden Rom File List, but cut short")
        self.assertEqual(self.card.read("VRAX.FAV"), b"not favourites at all")
        self.assertEqual(line_set(self.card.list_lines()), STANDARD_LINES)
        # An empty list holds no names: it is replaced, and called empty.
        self.card.write("romList.lch", b"")
        os.remove(self.card.path("romList.lch.bak"))  # the damaged list's
        report = self.run_json()
        self.assertEqual(report["exit"], 0)
        self.assertEqual([(l["kind"], l["text"], l["reason"]) for l in report["log"]
                          if l["kind"] == "unreadable_list"],
                         [("unreadable_list", "existing romList.lch ignored (empty)", "empty (0 bytes)")])

    def test_help_and_version(self):
        result = self.run_ok("--help")
        self.assertTrue(result.out.startswith("Usage: quorbel-cli [OPTIONS] [FOLDER]"))
        lines = self.run_ok("--version").out.splitlines()
        self.assertEqual(lines[0], f"quorbel-cli (Quorbel) {VERSION}")
        self.assertRegex(lines[1], r"^Copyright \(C\) \d{4} The Quorbel developers\.$")
        self.assertTrue(lines[2].startswith("License MIT: "), lines[2])


class Show(CliTestCase):
    def test_show_the_list_just_written(self):
        self.card.standard()
        self.run_ok()
        text = self.run_ok("show", "romList.lch").out
        self.assertTrue(text.startswith("romList.lch: list file, 3 lines\n"), text)
        self.assertIn("Section G: 1/255 lines, 11/10240 name bytes\n", text)
        self.assertEqual(text.count("Section "), 3)
        self.assertTrue(text.endswith("\nSections #, B, C, D, E, F, H, I, J, L, M, N, O, P, Q, R, "
                                      "S, T, U, V, W, X, Y, Z: empty\n"), text)
        everything = self.run_ok("show", "--all", "romList.lch").out
        self.assertEqual(everything.count("Section "), 27)
        self.assertIn("Section Z: 0/255 lines, 0/10240 name bytes\n", everything)
        self.assertRegex(text, r"\n +0 +16 KiB  ROMS\\GALAGA\.ROM +GALAGA\.ROM\n")

        shown = json.loads(self.run_ok("show", "--json", "romList.lch").out)
        self.assertEqual((shown["kind"], shown["line_count"]), ("romList.lch", 3))
        self.assertEqual([s["section"] for s in shown["sections"]], list(lf.SECTION_LETTERS))
        flat = {(s["section"], e["path"], e["size_kib"], e["name"])
                for s in shown["sections"] for e in s["entries"]}
        self.assertEqual(flat, line_set(self.card.list_lines()))

    def test_show_favourites(self):
        self.card.standard()
        self.card.write("VRAX.FAV", lf.encode_favourites(
            [("ROMS\\GALAGA.ROM", 7, 5, 16, "G"), ("ROMS\\GONE.ROM", 7, 6, 8, "Gone")],
            current=(1, 0, "ROMS\\ARKANOID.ROM")))
        self.run_ok()
        text = self.run_ok("show", "VRAX.FAV").out
        self.assertEqual(text.splitlines()[:2], ["VRAX.FAV: favourites file, 1 entry",
                                                 "Current ROM: section A, position 0: ROMS\\ARKANOID.ROM"])
        self.assertRegex(text, r"\n  G +0 +16 KiB  ROMS\\GALAGA\.ROM +GALAGA\.ROM\n")
        shown = json.loads(self.run_ok("show", "VRAX.FAV", "--json").out)
        self.assertEqual(shown["current"], {"section": "A", "section_index": 1, "position": 0,
                                            "path": "ROMS\\ARKANOID.ROM"})
        self.assertEqual([e["path"] for e in shown["entries"]], ["ROMS\\GALAGA.ROM"])

    def test_show_escapes_control_bytes_and_json_keeps_them(self):
        name = "\x1b[31mRed\nTwo\tlines\x7f"
        self.card.write("crafted.lch", lf.encode_list([(18, 8, "ROMS\\R\x1b.ROM", name)]))
        text = self.run_ok("show", "crafted.lch").out
        self.assertIn("  ROMS\\R\\x1b.ROM" + " " * 19 + "\\x1b[31mRed\\nTwo\\tlines\\x7f\n", text)
        self.assertEqual([c for c in text if ord(c) < 0x20 and c != "\n" or c == "\x7f"], [])
        shown = json.loads(self.run_ok("show", "--json", "crafted.lch").out)
        entry = shown["sections"][18]["entries"][0]
        self.assertEqual((entry["path"], entry["name"]), ("ROMS\\R\x1b.ROM", name))

    def test_show_lines_up_the_names_behind_paths_of_any_bytes(self):
        self.card.write("accented.lch", lf.encode_list([
            (5, 8, "ROMS\\ETE.ROM", "Plain"), (5, 8, b"ROMS\\\xc9T\xc9.ROM", "Accented"),
            (5, 8, "ROMS\\\x1b.ROM", "Escaped")]))
        lines = [l for l in self.run_ok("show", "accented.lch").out.splitlines() if "ROMS\\" in l]
        self.assertEqual(len(lines), 3, lines)
        self.assertEqual(len({l.index(name) for l, name in zip(lines, ("Plain", "Accented", "Escaped"))}), 1,
                         "\n".join(lines))

    def test_show_refuses_damaged_and_foreign_files(self):
        good = lf.encode_list([(1, 8, "A.ROM", "Alpha"), (2, 8, "B.ROM", "Beta")])
        cases = [
            ("cut.lch", good[:-1], "damaged romList.lch: the name of line 2 of 2 has no "
                                   "terminating zero byte"),
            ("short.lch", good[:290], "damaged romList.lch: its 2 lines need at least 296 bytes, "
                                      "the file has 290"),
            ("counts.lch", good[:66] + b"\x05" + good[67:], "damaged romList.lch: its section line counts add up to 7, its line count is 2"),
            ("cut.fav", lf.encode_favourites([("A.ROM", 1, 0, 8, "A")])[:100],
             "damaged VRAX.FAV: its header announces 1 entry, the file holds 0"),
            ("other.bin", b"PK\x03\x04 an archive", "neither a romList.lch nor a VRAX.FAV file"),
        ]
        for name, data, problem in cases:
            with self.subTest(name=name):
                self.card.write(name, data)
                result = self.run_cli("show", name)
                self.assertEqual((result.returncode, result.out), (1, ""))
                self.assertRegex(result.err, "^quorbel-cli: " + re.escape(name + ": " + problem))
                shown = self.run_cli("show", name, "--json")
                report = json.loads(shown.out)
                self.assertEqual((shown.returncode, shown.err), (1, result.err))
                self.assertEqual(report, {"exit_code": 1, "file": name,
                                          "error": result.err[len("quorbel-cli: "):-1]})
        missing = self.run_cli("show", "nothing.lch")
        self.assertEqual(missing.returncode, 1)
        self.assertRegex(missing.err, r"^quorbel-cli: nothing\.lch: cannot read the file: \S.*\n$")
        if not WINE:
            self.assertIn(os.strerror(2), missing.err)  # ENOENT

    def test_show_json_answers_with_the_exit_code_too(self):
        self.card.standard()
        self.run_ok()
        shown = json.loads(self.run_ok("show", "romList.lch", "--json").out)
        self.assertEqual((shown["exit_code"], shown["error"]), (0, None))


def distinct_image(size_kib, seed):
    """An image with "AB" whose content (and so its CRC32) differs by seed."""
    data = bytearray(lf.rom_image(size_kib))
    data[100:104] = seed.to_bytes(4, "little")
    return bytes(data)


def crc(data):
    return f"{zlib.crc32(data):08x}"


def sha1(data):
    return hashlib.sha1(data).hexdigest()


class DatFiles(CliTestCase):
    """Images named after the games of DAT files, matched by their content."""

    def setUp(self):
        super().setUp()
        self.mgear = self.card.write("ROMS/MGEAR.ROM", distinct_image(128, 1))
        self.nem2 = self.card.write("ROMS/NEM2.ROM", distinct_image(128, 2))
        self.unknown = self.card.write("ROMS/UNKNOWN.ROM", distinct_image(128, 3))
        self.knight = self.card.write("ROMS/SUB/KNIGHT.ROM", distinct_image(32, 4))
        self.content = {name: self.card.read(f"ROMS/{name}")
                        for name in ("MGEAR.ROM", "NEM2.ROM", "UNKNOWN.ROM", "SUB/KNIGHT.ROM")}

    def write_dat(self, name, text):
        return host_path(self.card.write(f"dats/{name}", text.encode("utf-8")))

    def xml_dat(self):
        mg, nem = self.content["MGEAR.ROM"], self.content["NEM2.ROM"]
        return self.write_dat("msx.xml", f"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://127.0.0.1:9/datafile.dtd">
<datafile>
  <header><name>MSX</name></header>
  <game name="mgear">
    <description>Metal Gear &amp; "Snake" (Japan)</description>
    <rom name="Metal Gear (Japan).rom" size="{len(mg)}" crc="{crc(mg).upper()}" sha1="{sha1(mg)}"/>
  </game>
  <game name="Nemesis 2 (Europe)">
    <rom name="Nemesis 2 (Europe).rom" size="{len(nem)}" crc="{crc(nem)}"/>
  </game>
  <game name="Wrong SHA-1">
    <rom name="x.rom" size="{len(mg)}" crc="{crc(self.content['UNKNOWN.ROM'])}" sha1="{'0' * 40}"/>
  </game>
</datafile>
""")

    def text_dat(self, games):
        blocks = "".join(
            f'game (\n\tname "{title}"\n\trom ( name "{title}.rom" size {len(self.content[image])} '
            f'crc {crc(self.content[image])} )\n)\n\n'
            for image, title in games)
        return self.write_dat("msx.dat", 'clrmamepro (\n\tname "MSX"\n)\n\n' + blocks)

    def names(self):
        return {l["path"]: l["name"] for l in self.card.list_lines()}

    def test_images_named_from_an_xml_dat_and_the_unknown_left_as_they_are(self):
        self.run_ok("--dat", self.xml_dat())
        self.assertEqual(self.names(), {
            "ROMS\\MGEAR.ROM": 'Metal Gear & "Snake" (Japan)',
            "ROMS\\NEM2.ROM": "Nemesis 2 (Europe)",
            "ROMS\\UNKNOWN.ROM": "UNKNOWN.ROM",  # its CRC32 matches, its SHA-1 does not
            "ROMS\\SUB\\KNIGHT.ROM": "KNIGHT.ROM",
        })

    def test_images_named_from_a_clrmamepro_dat(self):
        dat = self.text_dat([("SUB/KNIGHT.ROM", "Knightmare (Japan)"), ("NEM2.ROM", "Nemesis 2")])
        self.run_ok("--dat", dat)
        names = self.names()
        self.assertEqual(names["ROMS\\SUB\\KNIGHT.ROM"], "Knightmare (Japan)")
        self.assertEqual(names["ROMS\\NEM2.ROM"], "Nemesis 2")
        self.assertEqual(names["ROMS\\MGEAR.ROM"], "MGEAR.ROM")
        # The section follows the new name.
        self.assertIn("N", [l["section"] for l in self.card.list_lines() if l["name"] == "Nemesis 2"])

    def test_two_dats_the_first_that_knows_an_image_names_it(self):
        text = self.text_dat([("NEM2.ROM", "Nemesis 2 from the text DAT"),
                              ("SUB/KNIGHT.ROM", "Knightmare (Japan)")])
        self.run_ok("--dat", self.xml_dat(), "--dat", text)
        names = self.names()
        self.assertEqual(names["ROMS\\NEM2.ROM"], "Nemesis 2 (Europe)")
        self.assertEqual(names["ROMS\\SUB\\KNIGHT.ROM"], "Knightmare (Japan)")
        self.assertEqual(names["ROMS\\MGEAR.ROM"], 'Metal Gear & "Snake" (Japan)')

    def test_tidy_names_tidy_the_titles_of_the_dat_too(self):
        self.run_ok("--dat", self.xml_dat(), "--tidy-names")
        names = self.names()
        self.assertEqual(names["ROMS\\MGEAR.ROM"], 'Metal Gear & "Snake"')
        self.assertEqual(names["ROMS\\NEM2.ROM"], "Nemesis 2")
        self.assertEqual(names["ROMS\\UNKNOWN.ROM"], "UNKNOWN")

    def test_tidy_names_on_a_sub_folder_stay_apart_from_the_lines_outside_it(self):
        europe = self.card.write("ROMS/NEW/ALESTE.ROM", distinct_image(32, 5))
        self.content["NEW/ALESTE.ROM"] = self.card.read("ROMS/NEW/ALESTE.ROM")
        dat = self.text_dat([("NEM2.ROM", "Aleste (Japan)"), ("NEW/ALESTE.ROM", "Aleste (Europe)")])
        os.remove(europe)
        self.run_ok("--tidy-names", "--dat", dat)
        self.assertEqual(self.names()["ROMS\\NEM2.ROM"], "Aleste")
        self.card.write("ROMS/NEW/ALESTE.ROM", self.content["NEW/ALESTE.ROM"])
        self.run_ok("--tidy-names", "--dat", dat, "ROMS/NEW")
        names = self.names()
        self.assertEqual((names["ROMS\\NEM2.ROM"], names["ROMS\\NEW\\ALESTE.ROM"]),
                         ("Aleste", "Aleste (Europe)"))

    def test_each_image_named_is_said_and_counted_in_a_preview_too(self):
        dat = self.xml_dat()
        for preview in (True, False):
            with self.subTest(preview=preview):
                args = ("--dat", dat, "--tidy-names") + (("--preview",) if preview else ())
                lines = self.run_ok(*args).out.splitlines()
                self.assertIn('named "Metal Gear & "Snake"" from a DAT file: ROMS\\MGEAR.ROM', lines)
                self.assertIn('named "Nemesis 2" from a DAT file: ROMS\\NEM2.ROM', lines)
                self.assertIn("2 named from DAT files.", lines)
                self.assertEqual(self.card.exists("romList.lch"), not preview)
        report = self.run_json("--dat", dat, "--no-update-list", "--force", "--preview")
        self.assertEqual(report["dat_named"], 2)
        self.assertEqual(sorted(l["path"] for l in report["log"] if l["kind"] == "named_from_dat"),
                         ["ROMS\\MGEAR.ROM", "ROMS\\NEM2.ROM"])
        # Names the old list keeps are not the DAT's: nothing named.
        lines = self.run_ok("--dat", dat).out.splitlines()
        self.assertIn("0 named from DAT files.", lines)
        self.assertFalse(any(l.startswith("named ") for l in lines), lines)
        self.assertEqual(self.run_json("--dat", dat)["dat_named"], 0)

    def test_a_dat_without_a_game_is_refused(self):
        for name, text in (("empty.dat", ""), ("empty.xml", '<?xml version="1.0"?>\n<datafile>\n</datafile>\n')):
            with self.subTest(name=name):
                dat = self.write_dat(name, text)
                result = self.run_cli("--dat", dat)
                self.assertEqual(result.returncode, 12, result.out + result.err)
                self.assertEqual(result.err, f"quorbel-cli: no game in {dat}\n")
                self.assertFalse(self.card.exists("romList.lch"))

    def test_the_disks_of_one_game_get_names_that_tell_them_apart(self):
        disks = [self.card.write(f"ROMS/AL2D{n}.ROM", distinct_image(64, 10 + n)) for n in (1, 2, 3)]
        roms = "".join(
            f'<rom name="Aleste 2 (Japan) (Disk {n} of 3).rom" size="{len(data)}" crc="{crc(data)}"/>'
            for n, data in ((n, self.card.read(f"ROMS/AL2D{n}.ROM")) for n in (1, 2, 3)))
        dat = self.write_dat("disks.xml", f'<datafile><game name="Aleste 2 (Japan)">{roms}</game></datafile>')
        self.run_ok("--dat", dat)
        names = self.names()
        self.assertEqual([names[f"ROMS\\AL2D{n}.ROM"] for n in (1, 2, 3)],
                         [f"Aleste 2 (Japan) (Disk {n} of 3)" for n in (1, 2, 3)])
        os.remove(self.card.path("romList.lch"))
        self.run_ok("--dat", dat, "--tidy-names")
        names = self.names()
        self.assertEqual([names[f"ROMS\\AL2D{n}.ROM"] for n in (1, 2, 3)],
                         [f"Aleste 2 (Disk {n} of 3)" for n in (1, 2, 3)])
        self.assertTrue(disks)

    def test_a_long_title_is_tidied_then_fitted_at_a_word_end(self):
        title = ("The Legend of the Sword of Ancient Light Chapter One Hero of Lora and the Dark "
                 "Sorcerer of the Northern Mountains (Japan) (En) (1990)")
        dat = self.text_dat([("NEM2.ROM", title)])
        self.run_ok("--dat", dat)
        self.assertEqual(self.names()["ROMS\\NEM2.ROM"],
                         "The Legend of the Sword of Ancient Light Chapter One Hero of Lora and the (Japan) (En) (1990)")
        os.remove(self.card.path("romList.lch"))
        self.run_ok("--dat", dat, "--tidy-names", "--keep-tags", "region,language")
        self.assertEqual(self.names()["ROMS\\NEM2.ROM"],
                         "The Legend of the Sword of Ancient Light Chapter One Hero of Lora and the Dark (Japan) (En)")

    def test_names_tidy_gives_the_lines_their_dat_titles_tidied(self):
        self.run_ok()
        broken = self.write_dat("broken.dat", "game ( name x")
        refused = self.run_cli("names", "tidy", "--dat", broken)
        self.assertEqual(refused.returncode, 12, refused.out + refused.err)
        self.assertIn(f"cannot use DAT file {broken}: line 1: ", refused.err)
        self.assertFalse(self.card.exists("romList.lch.bak"))
        result = self.run_ok("names", "tidy", "--dat", self.xml_dat())
        self.assertIn('changed: ROMS\\MGEAR.ROM: "MGEAR.ROM" -> "Metal Gear & "Snake""\n', result.out)
        names = self.names()
        self.assertEqual(names["ROMS\\MGEAR.ROM"], 'Metal Gear & "Snake"')
        self.assertEqual(names["ROMS\\UNKNOWN.ROM"], "UNKNOWN")

    def origins(self):
        """The origin column of names export, by path."""
        self.run_ok("names", "export", "--output", "names.csv")
        text = self.card.read("names.csv").decode("utf-8-sig")
        os.remove(self.card.path("names.csv"))
        rows = list(csv.DictReader(io.StringIO(text, newline="")))
        return {row["path"]: row["origin"] for row in rows}

    def test_the_export_names_the_dat_file_that_gave_each_name(self):
        text = self.text_dat([("NEM2.ROM", "Nemesis 2 from the text DAT"),
                              ("SUB/KNIGHT.ROM", "Knightmare (Japan)")])
        # A name is recorded with the first DAT that knows its image, by the
        # run and by names tidy alike.
        self.run_ok("--dat", self.xml_dat(), "--dat", text)
        expected = {"ROMS\\MGEAR.ROM": "dat:msx.xml", "ROMS\\NEM2.ROM": "dat:msx.xml",
                    "ROMS\\UNKNOWN.ROM": "file", "ROMS\\SUB\\KNIGHT.ROM": "dat:msx.dat"}
        self.assertEqual(self.origins(), expected)
        for name in ("romList.lch", "QUORBEL.REC"):
            os.remove(self.card.path(name))
        self.run_ok()
        self.run_ok("names", "tidy", "--dat", self.xml_dat(), "--dat", text)
        self.assertEqual(self.origins(), dict(expected, **{"ROMS\\UNKNOWN.ROM": "tidy"}))

    def test_a_dat_renames_the_names_made_from_files_and_keeps_typed_ones(self):
        self.run_ok()
        self.card.write("typed.csv", b"path,name\r\nROMS\\MGEAR.ROM,Typed Gear\r\n")
        self.run_ok("names", "import", "typed.csv")
        self.run_ok("--dat", self.xml_dat())
        self.assertEqual(self.names()["ROMS\\MGEAR.ROM"], "Typed Gear")
        self.assertEqual(self.names()["ROMS\\NEM2.ROM"], "Nemesis 2 (Europe)")
        # The record says which DAT gave the name.
        origin = self.origins()
        self.assertEqual((origin["ROMS\\NEM2.ROM"], origin["ROMS\\MGEAR.ROM"]), ("dat:msx.xml", "typed"))
        os.remove(self.card.path("romList.lch"))
        self.run_ok("--dat", self.xml_dat(), "--no-update-list")
        self.assertEqual(self.names()["ROMS\\MGEAR.ROM"], 'Metal Gear & "Snake" (Japan)')

    def test_a_dat_that_cannot_be_used_is_refused_with_its_name_and_line(self):
        self.run_ok()
        before = self.card.read("romList.lch")
        good = self.xml_dat()
        broken = self.write_dat("broken.xml", "<datafile>\n<game name=\"a\">\n<rom size=\"12k\" crc=\"1\"/>\n")
        entity = self.write_dat("bomb.xml", '<!DOCTYPE datafile [<!ENTITY a "aaaa">]>\n<datafile/>')
        text = self.write_dat("broken.dat", 'game (\n name "unclosed\n)\n')
        cases = [
            (broken, "line 3: rom size \"12k\" is not a number"),
            (entity, "line 1: a document type with declarations of its own"),
            (text, "line 2: a quoted text is not closed on its line"),
            (host_path(self.card.path("dats/missing.dat")), "cannot read the file"),
        ]
        for dat, reason in cases:
            with self.subTest(dat=dat):
                result = self.run_cli("--dat", good, "--dat", dat)
                self.assertEqual(result.returncode, 12, result.out + result.err)
                self.assertEqual(result.out, "")
                self.assertTrue(result.err.startswith(f"quorbel-cli: cannot use DAT file {dat}: "),
                                result.err)
                self.assertIn(reason, result.err)
                self.assertEqual(self.card.read("romList.lch"), before)
                self.assertFalse(self.card.exists("romList.lch.bak"))
        report = self.run_json("--dat", broken)
        self.assertEqual((report["exit"], report["exit_code"]), (12, 12))
        self.assertIn("rom size", report["error"])
        # No preview can be made without its DAT: it is no run that would fail, and
        # exits as the run does.
        preview = self.run_json("--preview", "--dat", broken)
        self.assertEqual((preview["exit"], preview["error"], preview["real_run"]),
                         (12, report["error"], None))


def suite_main():
    """The main of a suite built on this one: --cli and --wine, then unittest's own."""
    global CLI, WINE
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, help="the built quorbel-cli")
    parser.add_argument("--wine", help="run it through this Wine runner")
    args, rest = parser.parse_known_args()
    CLI = os.path.abspath(args.cli)
    WINE = os.path.abspath(args.wine) if args.wine else None
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)


def main():
    global CLI, WINE, VERSION
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, help="the built quorbel-cli")
    parser.add_argument("--wine", help="run it through this Wine runner")
    parser.add_argument("--version", required=True, help="the version --version must give")
    args, rest = parser.parse_known_args()
    CLI = os.path.abspath(args.cli)
    WINE = os.path.abspath(args.wine) if args.wine else None
    VERSION = args.version
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
