"""quorbel-cli's text for a person, on real folders: every control that a
name, a path or a file given to it can carry reaches the terminal as an
escape, in each output (the run's log, show, the names commands, the errors on
standard error); JSON, and a CSV sent to a file or a pipe, keep the bytes. A
huge token or name is echoed only in part."""

import argparse
import json
import os
import pty
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import cli_end_to_end as e2e  # noqa: E402
import launcher_files as lf  # noqa: E402

# Each class of control: its bytes in a UTF-8 name, and how it is shown.
CONTROLS = [
    ("C0", b"\x1b", r"\x1b"),
    ("DEL", b"\x7f", r"\x7f"),
    ("C1 as UTF-8", "\u009b".encode(), r"\x9b"),
    ("C1 as a byte that is no UTF-8", b"\x9b", r"\x9b"),
    ("right-to-left override", "\u202e".encode(), r"\u202e"),
    ("left-to-right embedding", "\u202a".encode(), r"\u202a"),
    ("right-to-left isolate", "\u2067".encode(), r"\u2067"),
    ("pop directional isolate", "\u2069".encode(), r"\u2069"),
    ("right-to-left mark", "\u200f".encode(), r"\u200f"),
    ("Arabic letter mark", "\u061c".encode(), r"\u061c"),
]
BIDI = "\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"
ELLIPSIS = "\u2026"


def controls_in(data):
    """The controls that reach a terminal in these bytes: every one but the
    line break, raw or as UTF-8."""
    text = data.decode("utf-8", errors="surrogateescape")
    return [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7f <= ord(c) <= 0x9f
            or 0xdc80 <= ord(c) <= 0xdc9f or c in BIDI]


def shown(data):
    """Text for a comparison with the output: bytes that are no UTF-8 as
    surrogates, as controls_in reads them."""
    return data.decode("utf-8", errors="surrogateescape")


class TerminalTestCase(e2e.CliTestCase):
    def setUp(self):
        super().setUp()
        self.root = os.fsencode(self.card.program_dir)

    def run_bytes(self, *args, stdout=None):
        """The program's standard output and error as bytes."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run([e2e.CLI] + list(args), cwd=self.root,
                                    env=e2e.cli_environment(), stdin=subprocess.DEVNULL,
                                    stdout=stdout if stdout is not None else out, stderr=err,
                                    timeout=300)
            out.seek(0)
            err.seek(0)
            result.out, result.err = out.read(), err.read()
        return result

    def assertNoControls(self, result):
        self.assertEqual(controls_in(result.out), [], result.out[:2000])
        self.assertEqual(controls_in(result.err), [], result.err[:2000])

    def write_bytes(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def write_list(self, lines):
        self.write_bytes(b"romList.lch", lf.encode_list(lines))


class EveryOutputEscapes(TerminalTestCase):
    def test_the_run_log_and_standard_error(self):
        for _, control, _ in CONTROLS:
            self.write_bytes(b"ROMS/a" + control + b"b.rom", lf.rom_image(8))
        result = self.run_bytes()
        self.assertEqual(result.returncode, 0, result.out + result.err)
        lines = shown(result.out).splitlines()
        for what, _, escape in CONTROLS:
            with self.subTest(what):
                self.assertIn(f"rejected (no 8.3 name): ROMS\\a{escape}b.rom", lines)
        self.assertNoControls(result)
        # JSON keeps each name; a byte that is no UTF-8 is U+FFFD there.
        report = json.loads(self.run_bytes("--json").out)
        paths = {line.get("path") for line in report["log"]}
        for what, control, _ in CONTROLS:
            with self.subTest(what):
                name = control.decode("utf-8", errors="replace")
                self.assertIn(f"ROMS\\a{name}b.rom", paths)

        for what, control, escape in CONTROLS:
            with self.subTest(what):
                dat = b"a" + control + b"b.dat"
                result = self.run_bytes("--dat", dat)
                self.assertEqual(result.returncode, 12, result.out + result.err)
                self.assertEqual(shown(result.err), f"quorbel-cli: cannot use DAT file a{escape}b.dat: "
                                 "cannot read the file: No such file or directory\n")
                self.assertNoControls(result)

    def test_show(self):
        for what, control, escape in CONTROLS:
            with self.subTest(what):
                self.write_bytes(b"a" + control + b"b.lch",
                                 lf.encode_list([(7, 16, b"ROMS\\G\x81\x9d.ROM", "G\x1bx\x7f")]))
                result = self.run_bytes("show", b"a" + control + b"b.lch")
                self.assertEqual(result.returncode, 0, result.err)
                lines = shown(result.out).splitlines()
                self.assertEqual(lines[0], f"a{escape}b.lch: list file, 1 line")
                self.assertTrue(lines[2].endswith(" KiB  " + r"ROMS\G\x81\x9d.ROM".ljust(31) +
                                                  r"  G\x1bx\x7f"), lines)
                self.assertNoControls(result)
                report = json.loads(self.run_bytes("show", "--json", b"a" + control + b"b.lch").out)
                self.assertEqual(report["file"], "a" + control.decode("utf-8", errors="replace") + "b.lch")
                missing = self.run_bytes("show", b"n" + control + b".lch")
                self.assertEqual(missing.returncode, 1)
                self.assertEqual(shown(missing.err), f"quorbel-cli: n{escape}.lch: cannot read the file: "
                                 "No such file or directory\n")
                self.assertNoControls(missing)

    def test_names_import(self):
        self.write_list([(1, 32, "ROMS\\ARKANOID.ROM", "Arkanoid"), (7, 16, "ROMS\\GALAGA.ROM", "Galaga")])
        rows = [b"path,size_kib,name", b"ROMS\\GALAGA.ROM,16,G\x1b[2Jx\x7f"]
        rows += [b"ROMS\\a" + control + b"b.ROM,8,Gone" for _, control, _ in CONTROLS]
        self.write_bytes(b"edited.csv", b"\r\n".join(rows) + b"\r\n")
        result = self.run_bytes("names", "import", "edited.csv", "--preview")
        self.assertEqual(result.returncode, 0, result.out + result.err)
        lines = shown(result.out).splitlines()
        self.assertIn(r'changed: ROMS\GALAGA.ROM: "Galaga" -> "G\x1b[2Jx\x7f"', lines)
        for line, (what, _, escape) in enumerate(CONTROLS, start=3):
            with self.subTest(what):
                self.assertIn(f"not in the list (line {line}): ROMS\\a{escape}b.ROM", lines)
        self.assertNoControls(result)
        report = json.loads(self.run_bytes("names", "import", "edited.csv", "--preview", "--json").out)
        self.assertEqual(report["changes"][0]["new_name"], "G\x1b[2Jx\x7f")
        self.assertEqual([u["path"] for u in report["not_in_list"]],
                         ["ROMS\\a" + c.decode("utf-8", errors="replace") + "b.ROM" for _, c, _ in CONTROLS])

        # Names that Windows-1252 cannot hold are errors, on standard error.
        lacking = [c for c in CONTROLS if c[0] not in ("C0", "DEL", "C1 as a byte that is no UTF-8")]
        for what, control, escape in lacking:
            with self.subTest(what):
                self.write_bytes(b"edited.csv", b"path,size_kib,name\r\nROMS\\GALAGA.ROM,16,a" + control +
                                 b"b\r\n")
                result = self.run_bytes("names", "import", "edited.csv")
                self.assertEqual(result.returncode, 8, result.out + result.err)
                code_point = f"U+{ord(control.decode()):04X}"
                self.assertIn(f'quorbel-cli: edited.csv, line 2: "a{escape}b" has a character that '
                              f"Windows-1252 lacks: {code_point} ({escape})\n", shown(result.err))
                self.assertNoControls(result)

    def test_names_tidy(self):
        # The card's own folder is named in the log line of a write that fails.
        for what, control, escape in CONTROLS:
            with self.subTest(what):
                card = os.path.join(self.root, b"card" + control)
                os.makedirs(os.path.join(card, b"ROMS"))
                with open(os.path.join(card, b"ROMS", b"MGEAR.ROM"), "wb") as f:
                    f.write(lf.rom_image(16))
                with open(os.path.join(card, b"romList.lch"), "wb") as f:
                    f.write(lf.encode_list([(13, 16, "ROMS\\MGEAR.ROM", "MGEAR.ROM")]))
                os.makedirs(os.path.join(card, b"romList.lch.tmp"))
                result = self.run_bytes("names", "tidy", "--all", "--root", card)
                lines = shown(result.out).splitlines()
                failed = f"cannot write {shown(self.root)}/card{escape}/romList.lch.tmp"
                self.assertIn(failed, lines)
                self.assertIn(f"quorbel-cli: {failed}: Is a directory\n", shown(result.err))
                self.assertNoControls(result)

    def test_names_export_escapes_on_a_terminal_only(self):
        self.write_list([(7, 16, b"ROMS\\G\x81.ROM", "G\x1b[2J\r\nx\x7f")])
        row = b'"ROMS\\G\xc2\x81.ROM",16,"G\x1b[2J\r\nx\x7f","","typed"\r\n'
        to_a_file = self.run_bytes("names", "export")
        self.assertEqual(to_a_file.returncode, 0, to_a_file.err)
        self.assertIn(row, to_a_file.out)
        piped = subprocess.run([e2e.CLI, "names", "export"], cwd=self.root, env=e2e.cli_environment(),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=300)
        self.assertEqual(piped.stdout, to_a_file.out)
        leader, follower = pty.openpty()
        try:
            on_terminal = self.run_bytes("names", "export", stdout=follower)
            os.close(follower)
            follower = None
            received = b""
            while True:
                try:
                    chunk = os.read(leader, 65536)
                except OSError:  # the terminal is closed once the program has ended
                    break
                if not chunk:
                    break
                received += chunk
        finally:
            os.close(leader)
            if follower is not None:
                os.close(follower)
        self.assertEqual(on_terminal.returncode, 0, on_terminal.err)
        # The terminal's own line discipline turns each LF into CR LF.
        received = received.replace(b"\r\n", b"\n")
        self.assertEqual(received.decode("utf-8").splitlines()[1:],
                         [r'"ROMS\G\x81.ROM",16,"G\x1b[2J\r\nx\x7f","","typed"'])
        self.assertEqual(controls_in(received), [])

        for what, control, escape in CONTROLS:
            with self.subTest(what):
                result = self.run_bytes("names", "export", "--output", b"o" + control + b".csv")
                self.assertEqual(result.returncode, 0, result.err)
                self.assertEqual(shown(result.out), f"1 ROM written to o{escape}.csv.\n")
                self.assertTrue(os.path.isfile(os.path.join(self.root, b"o" + control + b".csv")))


class HugeInputsAreQuotedInPart(TerminalTestCase):
    """A DAT token or root element, a CSV name or path of tens of megabytes:
    the message quotes a few hundred bytes of it, on standard error and in
    JSON alike."""

    QUOTED = "a" * 300 + ELLIPSIS

    def assertQuotedInPart(self, message, expected_end):
        self.assertLess(len(message), 1000, message[:1000])
        self.assertTrue(message.endswith(expected_end), message)

    def test_dat_files(self):
        os.makedirs(os.path.join(self.root, b"ROMS"))
        huge = b"a" * (50 << 20)
        cases = [
            ("text", huge + b" name x", 'line 1: "(" missing after ' + self.QUOTED),
            ("XML", b"<" + huge + b"/>", "line 1: not a Logiqx datafile (its root element is <" +
             self.QUOTED + ">)"),
            ("an entity", b'<datafile><game name="a"><description>A &amp B</description>\n'
             b"</game>\n</datafile>\n", 'line 1: an entity reference without its ";": &amp'),
        ]
        for what, data, reason in cases:
            with self.subTest(what):
                dat = self.write_bytes(b"dats/big.dat", data)
                result = self.run_bytes("--dat", dat)
                self.assertEqual(result.returncode, 12, result.err[:1000])
                self.assertQuotedInPart(result.err.decode(), reason + "\n")
                report = json.loads(self.run_bytes("--json", "--dat", dat).out)
                self.assertQuotedInPart(report["error"], reason)

    def test_names_files(self):
        self.write_list([(7, 16, "ROMS\\GALAGA.ROM", "Galaga")])
        huge = b"a" * (60 << 20)
        self.write_bytes(b"name.csv", b"path,size_kib,name\r\nROMS\\GALAGA.ROM,16," + huge + b"\r\n")
        result = self.run_bytes("names", "import", "name.csv")
        self.assertEqual(result.returncode, 8, result.err[:1000])
        end = "longer than 95: " + self.QUOTED
        self.assertQuotedInPart(result.err.decode().splitlines()[0], end)
        report = json.loads(self.run_bytes("names", "import", "name.csv", "--json").out)
        self.assertQuotedInPart(report["errors"][0]["message"], end)

        self.write_bytes(b"path.csv", b"path,size_kib,name\r\n" + huge + b",16,Gone\r\n")
        result = self.run_bytes("names", "import", "path.csv")
        self.assertEqual(result.returncode, 0, result.err[:1000])
        self.assertQuotedInPart(result.out.decode().splitlines()[0],
                                "not in the list (line 2): " + self.QUOTED)
        report = json.loads(self.run_bytes("names", "import", "path.csv", "--json").out)
        self.assertEqual(report["not_in_list"], [{"line": 2, "path": self.QUOTED}])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, help="the built quorbel-cli")
    args, rest = parser.parse_known_args()
    e2e.CLI = os.path.abspath(args.cli)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
