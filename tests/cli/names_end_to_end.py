"""quorbel-cli names end to end: export and import on real folders, natively
or under Wine (--wine RUNNER). What the program wrote is checked with the
Python reader of the launcher's files and Python's own CSV reader."""

import csv
import fcntl
import io
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import cli_end_to_end as e2e  # noqa: E402
import launcher_files as lf  # noqa: E402
import make_demo_card  # noqa: E402

BOM = b"\xef\xbb\xbf"
HEADER = "path,size_kib,name"


def read_csv_bytes(data):
    """Rows of an exported CSV, its byte-order mark and CR LF checked."""
    assert data.startswith(BOM), data[:10]
    text = data[len(BOM):].decode("utf-8")
    assert "\n" not in text.replace("\r\n", ""), "a line end other than CR LF"
    return list(csv.reader(io.StringIO(text, newline="")))


def csv_bytes(rows, bom=True, line_end="\r\n"):
    out = io.StringIO(newline="")
    writer = csv.writer(out, lineterminator=line_end)
    writer.writerows(rows)
    return (BOM if bom else b"") + out.getvalue().encode("utf-8")


class NamesTestCase(e2e.CliTestCase):
    def files(self):
        """Every file on the card with its bytes."""
        found = {}
        for folder, _, names in os.walk(self.card.program_dir):
            for name in names:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    found[os.path.relpath(path, self.card.program_dir)] = f.read()
        return found

    def export(self):
        self.run_ok("names", "export", "--output", "names.csv")
        data = self.card.read("names.csv")
        os.remove(self.card.path("names.csv"))
        return data

    def import_csv(self, data, *options):
        self.card.write("edited.csv", data)
        result = self.run_cli("names", "import", "edited.csv", *options)
        os.remove(self.card.path("edited.csv"))
        return result


class DemoCard(NamesTestCase):
    def setUp(self):
        super().setUp()
        make_demo_card.make_card(self.card.program_dir)

    def run_list(self):
        # The demo card lies on this machine's disk, where its long-named
        # image has no 8.3 name: a run that drops the gone ROM's line beside
        # it asks for --force.
        return self.run_ok("--force")

    def test_export_then_import_unedited_writes_nothing_at_all(self):
        for state in ("list of the earlier run", "list of a build run"):
            with self.subTest(state=state):
                if state == "list of a build run":
                    self.run_list()
                    self.card.write("romList.lch.bak", b"an older backup")
                exported = self.export()
                rows = read_csv_bytes(exported)
                self.assertEqual(rows[0], HEADER.split(",") + ["file", "origin"])
                # The file of each line as the card spells it; none for the gone ROM.
                files = {r[0]: r[3] for r in rows[1:]}
                self.assertEqual(files["ROMS\\ARKANOID.ROM"], "ARKANOID.ROM")
                if state == "list of the earlier run":
                    self.assertEqual(files["ROMS\\OLDGAME.ROM"], "")
                listed = self.card.list_lines()
                distinct = list(dict.fromkeys(l["path"] for l in listed))
                self.assertEqual([r[0] for r in rows[1:]], distinct)
                by_path = {l["path"]: l for l in reversed(listed)}
                self.assertEqual([(r[1], r[2]) for r in rows[1:]],
                                 [(str(by_path[p]["size_kib"]), by_path[p]["name"]) for p in distinct])
                # Standard output carries the same bytes.
                self.assertEqual(self.run_ok("names", "export").out.encode("utf-8"),
                                 exported.replace(b"\r\n", b"\n"))

                before = self.files()
                result = self.import_csv(exported)
                self.assertEqual(result.returncode, 0, result.err)
                self.assertEqual(result.out.splitlines()[-2:], [
                    f"0 names changed, {len(distinct)} unchanged, 0 rows not in the list, "
                    "0 rows in error.", "No name changed - nothing written."])
                self.assertEqual(self.files(), before)

    def test_rename_moves_a_rom_and_its_favourite_follows(self):
        self.run_list()
        self.card.write("VRAX.FAV", lf.encode_favourites(
            [("ROMS\\GALAGA.ROM", 7, 0, 16, "Galaga (arcade)"),
             ("ROMS\\THEGOON.ROM", 7, 1, 32, "Goonies"),
             ("ROMS\\NEMESIS.ROM", 14, 0, 128, "NEMESIS.ROM")],
            current=(7, 1, "ROMS\\THEGOON.ROM")))
        old_list = self.card.read("romList.lch")
        old_favourites = self.card.read("VRAX.FAV")
        rows = read_csv_bytes(self.export())
        edited = [r if r[0] != "ROMS\\GALAGA.ROM" else [r[0], r[1], "Xevious \u00e9dition"]
                  for r in rows]
        # A spreadsheet's own dialect: no byte-order mark, LF, lower-case paths.
        edited = [[r[0].lower(), r[1], r[2]] for r in edited]
        result = self.import_csv(csv_bytes(edited, bom=False, line_end="\n"))
        self.assertEqual(result.returncode, 0, result.err)
        lines = result.out.splitlines()
        self.assertEqual(lines[0], 'changed: ROMS\\GALAGA.ROM: "Galaga (arcade)" -> "Xevious \u00e9dition"')
        self.assertEqual(lines[-3:], [
            f"1 name changed, {len(rows) - 2} unchanged, 0 rows not in the list, 0 rows in error.",
            "VRAX.FAV: 3 kept, 0 removed.", "romList.lch written."])

        written = self.card.list_lines()
        galaga = [l for l in written if l["path"] == "ROMS\\GALAGA.ROM"]
        self.assertEqual({l["section"] for l in galaga}, {"X", "G"})
        self.assertEqual({l["name"] for l in galaga}, {"Xevious \u00e9dition"})
        goonies = next(l for l in written if l["path"] == "ROMS\\THEGOON.ROM" and l["section"] == "G")
        self.assertEqual(self.card.read("romList.lch.bak"), old_list)
        self.assertEqual(self.card.read("VRAX.FAV.bak"), old_favourites)
        favourites = lf.decode_favourites(self.card.read("VRAX.FAV"))
        # Galaga keeps its "G" line (its 8.3 initial); its neighbour keeps its place.
        self.assertEqual([(f["path"], f["section"], f["position"], f["name"]) for f in favourites["entries"]], [
            ("ROMS\\GALAGA.ROM", "G", 0, "Xevious \u00e9dition"),
            ("ROMS\\THEGOON.ROM", "G", goonies["position"], "Goonies"),
            ("ROMS\\NEMESIS.ROM", "N", 0, "NEMESIS.ROM")])
        self.assertEqual(favourites["current"], ("G", goonies["position"], "ROMS\\THEGOON.ROM"))
        self.assertNoTemporaryFiles()

        # Without the 8.3 initial the ROM leaves "G" whole, and its favourite with it.
        result = self.import_csv(csv_bytes([HEADER.split(","), ["ROMS\\GALAGA.ROM", "16", "Zaxxon"]]),
                                 "--no-short-initial")
        self.assertEqual(result.returncode, 0, result.err)
        galaga = [l for l in self.card.list_lines() if l["path"] == "ROMS\\GALAGA.ROM"]
        self.assertEqual([(l["section"], l["name"]) for l in galaga], [("Z", "Zaxxon")])
        first = lf.decode_favourites(self.card.read("VRAX.FAV"))["entries"][0]
        self.assertEqual((first["section"], first["position"], first["name"]), ("Z", 0, "Zaxxon"))

    def test_preview_and_json_say_what_would_change_and_write_nothing(self):
        self.run_list()
        before = self.files()
        data = csv_bytes([HEADER.split(","), ["ROMS\\NEMESIS.ROM", "128", "Nemesis"],
                          ["ROMS\\GONE.ROM", "8", "Gone"]])
        result = self.import_csv(data, "--preview")
        self.assertEqual(result.returncode, 0, result.err)
        self.assertIn('changed: ROMS\\NEMESIS.ROM: "NEMESIS.ROM" -> "Nemesis"', result.out)
        self.assertIn("not in the list (line 3): ROMS\\GONE.ROM", result.out)
        self.assertEqual(result.out.splitlines()[-1], "Preview - nothing written.")
        self.assertEqual(self.files(), before)

        result = self.import_csv(data, "--preview", "--json")
        report = json.loads(result.out)
        self.assertEqual((report["exit_code"], report["error"], report["changed"]), (0, None, 1))
        self.assertEqual(report["changes"], [{"path": "ROMS\\NEMESIS.ROM", "old_name": "NEMESIS.ROM",
                                              "new_name": "Nemesis"}])
        self.assertEqual(report["not_in_list"], [{"line": 3, "path": "ROMS\\GONE.ROM"}])
        self.assertEqual((report["list_written"], report["fav_written"]), (0, 0))
        self.assertEqual(self.files(), before)

    def test_a_row_exported_for_another_file_is_refused_unless_yes(self):
        self.run_list()
        rows = read_csv_bytes(self.export())
        # Another image under Galaga's 8.3 name since the export.
        self.card.write("ROMS/GALAGA.ROM", lf.rom_image(48))
        edited = [r if r[0] != "ROMS\\GALAGA.ROM" else [r[0], r[1], "Galaga II", r[3]]
                  for r in rows]
        before = self.files()
        result = self.import_csv(csv_bytes(edited))
        self.assertEqual((result.returncode, result.out), (8, ""), result.err)
        line = next(i + 1 for i, r in enumerate(edited) if r[0] == "ROMS\\GALAGA.ROM")
        self.assertEqual(result.err.splitlines(), [
            f'quorbel-cli: edited.csv, line {line}: ROMS\\GALAGA.ROM: the row is for '
            '"GALAGA.ROM", 16 KiB, the card holds "GALAGA.ROM", 48 KiB',
            "quorbel-cli: edited.csv: 1 row no longer matches the card's files - nothing written "
            "(--yes takes them as they are)"])
        self.assertEqual(self.files(), before)
        report = json.loads(self.import_csv(csv_bytes(edited), "--json").out)
        self.assertEqual(report["exit_code"], 8)
        self.assertEqual(report["stale_rows"], [{
            "line": line, "path": "ROMS\\GALAGA.ROM", "size_kib": "16", "file": "GALAGA.ROM",
            "card_size_kib": 48, "card_file": "GALAGA.ROM"}])
        preview = json.loads(self.import_csv(csv_bytes(edited), "--preview", "--json").out)
        self.assertEqual((preview["exit_code"], preview["real_run"]),
                         (0, {"exit_code": 8, "error": report["error"]}))
        self.assertEqual(self.files(), before)

        result = self.import_csv(csv_bytes(edited), "--yes")
        self.assertEqual(result.returncode, 0, result.err)
        names = {l["path"]: l["name"] for l in self.card.list_lines()}
        self.assertEqual(names["ROMS\\GALAGA.ROM"], "Galaga II")

    def test_bad_input_is_refused_with_its_line_and_nothing_is_written(self):
        self.run_list()
        before = self.files()
        header = HEADER + "\r\n"
        cases = [
            ("cyrillic", header + "ROMS\\ARKANOID.ROM,32,Arkanoid\r\nROMS\\GALAGA.ROM,16,\u0416uk\r\n",
             "edited.csv, line 3: \"\u0416uk\" has a character that Windows-1252 lacks: U+0416 (\u0416)"),
            ("too long", header + "ROMS\\GALAGA.ROM,16," + "x" * 96 + "\r\n",
             "edited.csv, line 2: name of 96 bytes in Windows-1252, longer than 95"),
            ("empty", header + "ROMS\\GALAGA.ROM,16,\r\n", "edited.csv, line 2: empty name"),
            ("repeated", header + "ROMS\\GALAGA.ROM,16,A\r\nROMS\\GALAGA.ROM,16,B\r\n",
             "edited.csv, line 3: ROMS\\GALAGA.ROM has another name on line 2"),
            ("unclosed", header + "ROMS\\GALAGA.ROM,16,\"Galaga\r\n",
             "edited.csv, line 2: a quoted field is not closed"),
            ("no header", "ROMS\\GALAGA.ROM,16,Galaga\r\n", "edited.csv, line 1: missing header"),
            ("blank", header + "ROMS\\GALAGA.ROM,16,\"   \"\r\n",
             "edited.csv, line 2: blank name (spaces only) for ROMS\\GALAGA.ROM"),
        ]
        for what, text, message in cases:
            with self.subTest(what=what):
                result = self.import_csv(text.encode("utf-8"))
                self.assertEqual((result.returncode, result.out), (8, ""), result.err)
                self.assertIn("quorbel-cli: " + message, result.err)
                self.assertIn("in error - nothing written", result.err.splitlines()[-1])
                self.assertEqual(self.files(), before)
        # Saved as "Unicode text": the encoding is named, not a missing header.
        for encoding, named in (("utf-16", "UTF-16 (little-endian)"), ("utf-16-be", "UTF-16 (big-endian)")):
            with self.subTest(encoding=encoding):
                result = self.import_csv((header + "ROMS\\GALAGA.ROM,16,G\r\n").encode(encoding))
                self.assertEqual(result.returncode, 8, result.err)
                self.assertIn(f"edited.csv, line 1: the file is {named}, not UTF-8: save it as CSV UTF-8",
                              result.err)
                self.assertEqual(self.files(), before)
        report = json.loads(self.import_csv(cases[0][1].encode("utf-8"), "--json").out)
        self.assertEqual(report["exit_code"], 8)
        self.assertEqual(report["errors"][0]["line"], 3)
        self.assertIn("U+0416", report["errors"][0]["message"])
        self.assertEqual(self.files(), before)


# A list as a run without the 8.3 initial writes it: one line a ROM, names
# that begin otherwise than their 8.3 names.
ONE_LINE_LIST = [(1, 16, "ROMS\\ARK.ROM", "Arkanoid"), (2, 8, "ROMS\\GAME1.ROM", "Bomb Jack"),
                 (6, 8, "ROMS\\GAME2.ROM", "Frogger"), (0, 32, "ROMS\\SPY.ROM", "007"),
                 (0, 8, "ROMS\\HALF.ROM", "1/2"), (19, 8, "ROMS\\SUB\\TAB.ROM", "Two\tparts")]
FORMULA = '=HYPERLINK("http://x","y")'


class Spreadsheets(NamesTestCase):
    def setUp(self):
        super().setUp()
        lines = ONE_LINE_LIST + [(0, 4, "ROMS\\F.ROM", FORMULA), (0, 4, "ROMS\\M.ROM", "-5")]
        self.card.write("romList.lch", lf.encode_list(sorted(lines, key=lambda l: l[0])))

    def test_export_quotes_every_text_field_and_guards_formulas(self):
        data = self.export()
        rows = data[len(BOM):].decode("utf-8").split("\r\n")
        self.assertEqual(rows[0], HEADER + ",file,origin")
        for row in rows[1:-1]:
            # No file on this card, and no record: every name counts as typed.
            self.assertRegex(row, r'^"[^"]+",\d+,"(?:[^"]|"")*","","typed"$')
        self.assertIn('"ROMS\\F.ROM",4,"\'=HYPERLINK(""http://x"",""y"")","","typed"', rows)
        self.assertIn('"ROMS\\M.ROM",4,"\'-5","","typed"', rows)
        self.assertIn('"ROMS\\SUB\\TAB.ROM",8,"Two\tparts","","typed"', rows)
        # As exported, the names come back unchanged, the guarded ones too.
        before = self.files()
        result = self.import_csv(data)
        self.assertEqual(result.returncode, 0, result.err)
        self.assertIn("0 names changed, 8 unchanged", result.out)
        self.assertEqual(self.files(), before)

    def test_changes_that_look_like_a_spreadsheets_are_refused_unless_yes(self):
        rows = read_csv_bytes(self.export())
        # What Calc gives back when not told to keep text, and one rename.
        made = {"007": "7", "1/2": "01/02/26", "'" + FORMULA: "y", "Two\tparts": "Twoparts",
                "Frogger": "Frogger II"}
        edited = [rows[0]] + [[r[0], r[1], made.get(r[2], r[2])] for r in rows[1:]]
        before = self.files()
        result = self.import_csv(csv_bytes(edited))
        self.assertEqual((result.returncode, result.out), (8, ""), result.err)
        err = result.err.splitlines()
        for path, old, new, looks_like in (("ROMS\\SPY.ROM", "007", "7", "a number"),
                                           ("ROMS\\HALF.ROM", "1/2", "01/02/26", "a date"),
                                           ("ROMS\\F.ROM", FORMULA, "y", "a formula's result"),
                                           ("ROMS\\SUB\\TAB.ROM", "Two\\tparts", "Twoparts",
                                            "its tabs or line breaks dropped")):
            line = next(i + 1 for i, r in enumerate(edited) if r[0] == path)
            self.assertIn(f'quorbel-cli: edited.csv, line {line}: {path}: "{old}" -> "{new}" looks like '
                          f"{looks_like} that a spreadsheet program made of the name", err)
        self.assertEqual(err[-1], "quorbel-cli: edited.csv: 4 names look changed by a spreadsheet "
                                  "program, not typed - nothing written (--yes takes them as they are)")
        self.assertEqual(self.files(), before)
        report = json.loads(self.import_csv(csv_bytes(edited), "--json").out)
        self.assertEqual(report["exit_code"], 8)
        self.assertEqual([c["looks_like"] for c in report["spreadsheet_changes"]],
                         ["a number", "a date", "a formula's result", "its tabs or line breaks dropped"])
        self.assertEqual(self.files(), before)

        # A preview of the same import is made: it lays the changes out as given and
        # closes with how the import for real would end.
        result = self.import_csv(csv_bytes(edited), "--preview")
        self.assertEqual((result.returncode, result.err), (0, ""))
        lines = result.out.splitlines()
        real_error = report["error"]
        self.assertEqual(lines[-3:], [
            "A real run would end with exit code 8: " + real_error + ".",
            "5 names changed, 3 unchanged, 0 rows not in the list, 0 rows in error.",
            "Preview - nothing written."])
        # Each change that looks like the spreadsheet's, as the real import says it.
        for refused in err[:-1]:
            self.assertIn(refused[len("quorbel-cli: "):], lines)
        preview = json.loads(self.import_csv(csv_bytes(edited), "--preview", "--json").out)
        self.assertEqual((preview["exit_code"], preview["error"], preview["changed"]), (0, None, 5))
        self.assertEqual(preview["real_run"], {"exit_code": 8, "error": real_error})
        self.assertIsNone(report["real_run"])
        self.assertEqual(self.files(), before)

        for yes in ("--yes", "-y"):
            with self.subTest(yes=yes):
                self.card.write("romList.lch", before["romList.lch"])
                result = self.import_csv(csv_bytes(edited), yes)
                self.assertEqual(result.returncode, 0, result.err)
                self.assertIn("5 names changed", result.out)
                names = {l["path"]: l["name"] for l in self.card.list_lines()}
                self.assertEqual((names["ROMS\\SPY.ROM"], names["ROMS\\GAME2.ROM"]), ("7", "Frogger II"))

    def test_the_import_keeps_the_lists_layout(self):
        # Bomb Jack (GAME1.ROM) moves to "Z": one line still, as the list had it.
        rows = [HEADER.split(","), ["ROMS\\GAME1.ROM", "8", "Zaxxon"]]
        result = self.import_csv(csv_bytes(rows))
        self.assertEqual(result.returncode, 0, result.err)
        lines = self.card.list_lines()
        self.assertEqual(len(lines), 8)
        self.assertEqual([l["section"] for l in lines if l["path"] == "ROMS\\GAME1.ROM"], ["Z"])
        self.assertEqual(json.loads(self.import_csv(csv_bytes([HEADER.split(","), ["ROMS\\GAME1.ROM", "8", "Bomb"]]),
                                                    "--json").out)["layout"], "list")
        # Asked for, the 8.3 initial's lines come.
        result = self.import_csv(csv_bytes([HEADER.split(","), ["ROMS\\GAME1.ROM", "8", "Zaxxon"]]),
                                 "--short-initial")
        self.assertEqual(result.returncode, 0, result.err)
        self.assertEqual(sorted(l["section"] for l in self.card.list_lines() if l["path"] == "ROMS\\GAME1.ROM"),
                         ["G", "Z"])

    def test_separators_that_spreadsheets_write(self):
        for what, text in (("sep line", "sep=;\r\npath;size_kib;name\r\nROMS\\ARK.ROM;16;\"Ark; the \"\"one\"\"\"\r\n"),
                           ("tabs", "path\tsize_kib\tname\r\nROMS\\ARK.ROM\t16\tArk; the \"one\"\r\n")):
            with self.subTest(what=what):
                self.card.write("romList.lch", lf.encode_list(sorted(ONE_LINE_LIST, key=lambda l: l[0])))
                result = self.import_csv(text.encode("utf-8"))
                self.assertEqual(result.returncode, 0, result.err)
                self.assertIn('changed: ROMS\\ARK.ROM: "Arkanoid" -> "Ark; the \"one\""', result.out)

    def test_a_names_file_over_the_limit_is_refused_unread(self):
        limit = 64 * 1024 * 1024
        path = self.card.path("big.csv")
        with open(path, "wb") as f:
            f.write((HEADER + "\r\n").encode())
            f.truncate(limit + 1)  # sparse: nothing to read in the test
        before = self.files()
        result = self.run_cli("names", "import", "big.csv")
        self.assertEqual((result.returncode, result.out), (8, ""), result.err)
        self.assertEqual(result.err, f"quorbel-cli: big.csv: {limit + 1} bytes, more than the {limit} (64 MiB) "
                                     "that a names file may have - nothing written\n")
        self.assertEqual(self.files(), before)

    @unittest.skipIf(os.name != "posix", "the memory of a child is read with wait4")
    def test_blank_lines_take_memory_for_the_file_only(self):
        if e2e.WINE:
            self.skipTest("Wine's own memory hides the program's")
        size = 10 * 1000 * 1000
        with open(self.card.path("blank.csv"), "wb") as f:
            f.write((HEADER + "\r\n").encode())
            for _ in range(size // 1000000):
                f.write(b"\n" * 1000000)
        # A fresh interpreter starts it: a child's peak counts the memory of
        # the process it was forked from, and this one holds big tests' data.
        measure = ("import os, subprocess, sys\n"
                   "p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
                   "_, status, usage = os.wait4(p.pid, 0)\n"
                   "print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)\n")
        measured = subprocess.run([sys.executable, "-c", measure] + e2e.cli_command(["names", "import", "blank.csv"]),
                                  cwd=self.card.program_dir, stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, check=True)
        exit_code, peak_kib = (int(v) for v in measured.stdout.split())
        self.assertEqual(exit_code, 0)
        # ru_maxrss is in KiB: the file once and the program itself (it was 80
        # times the file).
        self.assertLess(peak_kib * 1024, 2 * size + 64 * 1024 * 1024)


class CommandDetails(NamesTestCase):
    def test_an_output_file_that_cannot_be_written_exits_11(self):
        self.card.write("romList.lch", lf.encode_list([(1, 8, "A.ROM", "Alpha")]))
        result = self.run_cli("names", "export", "--output", os.path.join("nope", "x.csv"))
        self.assertEqual((result.returncode, result.out), (11, ""), result.err)
        self.assertIn("quorbel-cli: cannot write " + os.path.join("nope", "x.csv"), result.err)

    def test_an_output_path_at_the_path_limit_is_written_one_byte_longer_refused(self):
        self.card.write("romList.lch", lf.encode_list([(1, 8, "A.ROM", "Alpha")]))
        # 1099 bytes with its ".tmp" or ".bak": the longest path written.
        limit = 1099 - len(".tmp")
        folder = self.card.program_dir
        while limit - len(e2e.host_path(folder)) - 1 > 250:
            folder = os.path.join(folder, "d" * 200)
        os.makedirs(folder)
        for extra, exit_code in ((0, 0), (1, 11)):
            with self.subTest(extra=extra):
                name = "n" * (limit - len(e2e.host_path(folder)) - 1 + extra - 4) + ".csv"
                path = e2e.host_path(os.path.join(folder, name))
                self.assertEqual(len(path.encode()), limit + extra)
                result = self.run_cli("names", "export", "--output", path)
                self.assertEqual(result.returncode, exit_code, result.err)
                self.assertEqual(os.listdir(folder), [name] if exit_code == 0 else [])
                if exit_code == 0:
                    os.remove(os.path.join(folder, name))
                else:
                    self.assertEqual(result.err, "quorbel-cli: cannot write " + path + "\n")

    def test_names_help_and_options_names_export_lacks(self):
        helped = self.run_ok("names", "--help")
        self.assertEqual(helped.out, self.run_ok("names", "import", "--help").out)
        self.assertIn("names import FILE", helped.out)
        self.assertIn("  11   a file the command was asked to write", helped.out)
        # No JSON of a run for an option that names export does not have.
        result = self.run_cli("names", "export", "--json")
        self.assertEqual((result.returncode, result.out), (2, ""))
        self.assertIn("unknown option for names export: --json", result.err)
        # A command that speaks JSON answers a usage error in JSON, not as a run.
        result = self.run_cli("names", "import", "x.csv", "--bogus", "--json")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(json.loads(result.out), {
            "exit_code": 2, "error": "unknown option for names import: --bogus (see 'quorbel-cli --help')"})

    def test_a_card_that_another_run_writes_counts_nothing(self):
        if e2e.WINE:
            self.skipTest("the test holds the lock as a POSIX run takes it; on Windows it is a named object")
        self.card.write("romList.lch", lf.encode_list([(1, 8, "A.ROM", "Alpha")]))
        self.card.write("names.csv", csv_bytes([HEADER.split(","), ["A.ROM", "8", "Beta"]]))
        before = self.files()
        held = os.open(self.card.program_dir, os.O_RDONLY)
        try:
            fcntl.flock(held, fcntl.LOCK_EX)
            for args in (("names", "import", "names.csv"), ("names", "tidy")):
                with self.subTest(args=args):
                    result = self.run_cli(*args)
                    self.assertEqual(result.returncode, 9, result.out + result.err)
                    busy = "another run is writing this card: " + self.card.program_dir
                    self.assertEqual((result.out, result.err), (busy + "\n", f"quorbel-cli: {busy}\n"))
        finally:
            os.close(held)
        self.assertEqual(self.files(), before)

    def test_french_words_from_the_environment_or_lang(self):
        self.card.write("romList.lch", lf.encode_list([(1, 8, "ROMS\\A.ROM", "Alpha"),
                                                       (2, 8, "ROMS\\B.ROM", "Beta")]))
        self.card.write("VRAX.FAV", lf.encode_favourites([("ROMS\\A.ROM", 1, 0, 8, "Alpha")]))
        french = e2e.cli_environment(LANG="fr_FR.UTF-8")
        result = self.run_ok("names", "export", "--output", "n.csv", env=french)
        self.assertEqual(result.out, "2 ROM \u00e9crites dans n.csv.\n")
        rows = read_csv_bytes(self.card.read("n.csv"))
        self.card.write("n.csv", csv_bytes([rows[0], [rows[1][0], rows[1][1], "Zeta"]]))
        for env, args in ((french, ()), (e2e.cli_environment(), ("--lang", "fr"))):
            with self.subTest(args=args):
                lines = self.run_ok("names", "import", "n.csv", "--preview", *args, env=env).out.splitlines()
                self.assertEqual(lines[-3:], [
                    "1 nom chang\u00e9, 0 inchang\u00e9, 0 ligne absente de la liste, 0 ligne en erreur.",
                    "VRAX.FAV : 1 conserv\u00e9, 0 retir\u00e9.",
                    "Aper\u00e7u - rien n'a \u00e9t\u00e9 \u00e9crit."])
        self.assertEqual(self.run_ok("names", "import", "n.csv", "--lang", "en", env=french).out.splitlines()[-1],
                         "romList.lch written.")
        self.assertEqual(self.run_ok("names", "tidy", "--lang=fr").out.splitlines()[-2:], [
            "0 nom chang\u00e9, 0 inchang\u00e9, 0 nom saisi gard\u00e9, 2 fichiers introuvables.",
            "Aucun nom chang\u00e9 - rien n'a \u00e9t\u00e9 \u00e9crit."])
        missing = self.run_cli("names", "import", "absent.csv", env=french)
        self.assertIn("quorbel-cli: impossible de lire absent.csv", missing.err)

    def test_show_of_an_empty_file_says_it_is_empty(self):
        self.card.write("empty.lch", b"")
        result = self.run_cli("show", "empty.lch")
        self.assertEqual((result.returncode, result.out), (1, ""))
        self.assertEqual(result.err, "quorbel-cli: empty.lch: the file is empty (0 bytes)\n")


class NoList(NamesTestCase):
    def test_commands_without_a_list_exit_1(self):
        self.card.write("names.csv", (HEADER + "\r\n").encode())
        for args in (("names", "export"), ("names", "import", "names.csv"),
                     ("names", "import", "names.csv", "--json")):
            with self.subTest(args=args):
                result = self.run_cli(*args)
                self.assertEqual(result.returncode, 1, result.err)
                self.assertIn("quorbel-cli: no romList.lch in ", result.err)
        self.assertEqual(json.loads(self.run_cli("names", "import", "names.csv", "--json").out)["exit_code"], 1)
        self.assertEqual(sorted(os.listdir(self.card.program_dir)), ["names.csv"])

    def test_a_program_folder_the_user_may_not_read_is_said_with_why(self):
        # Not "no romList.lch": the list may well be there.
        as_user = e2e.as_nobody(self)
        home = e2e.scratch_tests.shared_folder("names-denied")
        self.addCleanup(e2e.shutil.rmtree, home, ignore_errors=True)
        program = e2e.scratch_tests.copy_program(e2e.CLI, home)
        card = os.path.join(home, "card")
        e2e.Card(card).write("romList.lch", lf.encode_list([(1, 8, "A.ROM", "Alpha")]))
        os.chmod(card, 0o311)  # entered, never read: by its owner neither
        self.addCleanup(os.chmod, card, 0o755)
        for args in (("names", "export"), ("names", "tidy")):
            with self.subTest(args=args):
                done = subprocess.run(as_user + [program, *args, "--root", card], env=e2e.cli_environment(),
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (1, f"quorbel-cli: cannot read {card}: {os.strerror(13)}\n"))

    def test_a_damaged_list_is_named_and_left_alone(self):
        self.card.write("romList.lch", b"not a list")
        self.card.write("names.csv", (HEADER + "\r\n").encode())
        for args in (("names", "export"), ("names", "import", "names.csv"), ("names", "tidy")):
            with self.subTest(args=args):
                result = self.run_cli(*args)
                self.assertEqual(result.returncode, 1, result.err)
                # The list's full path, as this system writes it.
                self.assertRegex(result.err, r"^quorbel-cli: .+[\\/]romList\.lch: "
                                             r"not a list file \(damaged or foreign\)\n$")
        self.assertEqual(self.card.read("romList.lch"), b"not a list")

    def test_usage_errors_exit_2(self):
        for args in (("names",), ("names", "rename"), ("names", "import"),
                     ("names", "export", "extra"), ("names", "export", "--preview"),
                     ("names", "import", "x.csv", "--output", "y")):
            with self.subTest(args=args):
                self.assertEqual(self.run_cli(*args).returncode, 2)
        self.card.write("romList.lch", lf.encode_list([(1, 8, "A.ROM", "Alpha")]))
        missing = self.run_cli("names", "import", "nothing.csv")
        self.assertEqual(missing.returncode, 2)
        self.assertIn("cannot read nothing.csv", missing.err)
        # Each with its reason.
        folder = self.run_cli("names", "import", ".")
        self.assertEqual((folder.returncode, folder.err),
                         (2, "quorbel-cli: cannot read .: a folder, not a names file\n"))


class FullList(NamesTestCase):
    COUNT = 65535

    def test_65535_names_round_trip(self):
        letters = lf.SECTION_LETTERS[1:]
        # One line a ROM: each name begins with its 8.3 initial.
        lines = sorted(((1 + i % 26, 1 + i % 64, "ROMS\\%s%05d.ROM" % (letters[i % 26], i),
                         "%s game %d" % (letters[i % 26], i)) for i in range(self.COUNT)),
                       key=lambda l: l[0])
        self.card.write("romList.lch", lf.encode_list(lines))
        exported = self.export()
        rows = read_csv_bytes(exported)
        self.assertEqual(len(rows), self.COUNT + 1)

        before = self.files()
        self.assertEqual(self.import_csv(exported).returncode, 0)
        self.assertEqual(self.files(), before)

        edited = [rows[0]] + [[r[0], r[1], r[2] + " \u00e9"] for r in rows[1:]]
        result = self.import_csv(csv_bytes(edited), "--json")
        report = json.loads(result.out)
        self.assertEqual((report["exit_code"], report["changed"], report["list_entries"]),
                         (0, self.COUNT, self.COUNT), result.err)
        self.assertEqual(report["warning_count"], 52)  # every section past both limits
        # The log's entries are those of a build run's JSON: kind and text.
        self.assertEqual(len(report["log"]), 52)
        for entry in report["log"]:
            self.assertEqual(entry["kind"], "warning")
            self.assertTrue(entry["text"].startswith("WARNING: "), entry)
        written = self.card.list_lines()
        self.assertEqual(len(written), self.COUNT)
        self.assertEqual([(l["path"], l["name"]) for l in written],
                         [(p, n + " \u00e9") for _, _, p, n in lines])
        self.assertEqual(self.card.read("romList.lch.bak"), before["romList.lch"])


if __name__ == "__main__":
    e2e.suite_main()
