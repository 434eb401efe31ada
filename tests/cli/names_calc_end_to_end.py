"""quorbel-cli's names CSV through a real spreadsheet: LibreOffice Calc,
headless, opens the exported CSV (with the settings README gives, and with
its own defaults), saves it as CSV again, and the import takes it back."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_end_to_end as e2e  # noqa: E402
import launcher_files as lf  # noqa: E402
import names_end_to_end as names  # noqa: E402

SOFFICE = None
SKIPPED = 77  # the test's skip code: no LibreOffice on this machine

# Names that a spreadsheet changes, with what the import must say of them
# when Calc is left to its defaults; None: the name comes back unchanged.
NAMES = [
    ("ROMS\\SEMI.ROM", "A;B", None),
    ("ROMS\\TAB.ROM", "Tab\there", "its tabs or line breaks dropped"),
    ("ROMS\\BOND.ROM", "007", "a number"),
    ("ROMS\\ZEROS.ROM", "0012", "a number"),
    ("ROMS\\PRICE.ROM", "3.50", "a number"),
    ("ROMS\\EXP.ROM", "1e5", "a number"),
    ("ROMS\\HALF.ROM", "1/2", "a date"),
    ("ROMS\\PCT.ROM", "50%", "a number"),
    ("ROMS\\TRUTH.ROM", "true", "a truth value"),
    ("ROMS\\LINK.ROM", '=HYPERLINK("http://x","y")', None),
    ("ROMS\\PLUS.ROM", "+1", None),
    ("ROMS\\MINUS.ROM", "-5", None),
    ("ROMS\\AT.ROM", "@SUM(1)", None),
    ("ROMS\\QUOTE.ROM", "'Allo 'Allo!", None),
    ("ROMS\\ELAN.ROM", "\u00c9lan \u20ac, \"vital\"", None),
    ("-DASH.ROM", "Dash", None),
]

# Calc's CSV filter: separators, text delimiter ", UTF-8 (76), from line 1,
# no column formats, English (1033), quoted fields as text, special numbers.
README_SETTINGS = "44/59/9,34,76,1,,1033,true,false"  # the dialog's three separators ticked
CALC_DEFAULTS = "44,34,76,1"
SAVE_AS_CSV = "csv:Text - txt - csv (StarCalc):44,34,76,1"


class ThroughCalc(names.NamesTestCase):
    def setUp(self):
        super().setUp()
        lines = [(lf.SECTION_LETTERS.index(path.split("\\")[-1][0]) if path.split("\\")[-1][0].isalpha() else 0,
                  8, path, name) for path, name, _ in NAMES]
        self.card.write("romList.lch", lf.encode_list(sorted(lines, key=lambda l: l[0])))
        self.profile = tempfile.mkdtemp(prefix="calc-profile-")

    def tearDown(self):
        shutil.rmtree(self.profile)
        super().tearDown()

    def soffice(self, *args):
        # A profile of its own: other instances of Calc on the machine do not matter.
        subprocess.run([SOFFICE, "-env:UserInstallation=file://" + self.profile, "--headless", *args],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=180)

    def through_calc(self, exported, settings):
        """The CSV as Calc saves it again after opening it with settings."""
        folder = tempfile.mkdtemp(dir=self.card.program_dir)
        with open(os.path.join(folder, "names.csv"), "wb") as f:
            f.write(exported)
        self.soffice("--infilter=CSV:" + settings, "--convert-to", "ods", "--outdir", folder,
                     os.path.join(folder, "names.csv"))
        os.remove(os.path.join(folder, "names.csv"))
        saved = os.path.join(folder, "saved")
        self.soffice("--convert-to", SAVE_AS_CSV, "--outdir", saved, os.path.join(folder, "names.ods"))
        with open(os.path.join(saved, "names.csv"), "rb") as f:
            data = f.read()
        shutil.rmtree(folder)
        return data

    def flagged(self, result):
        """path -> what the import said the new name looks like."""
        found = {}
        for line in result.err.splitlines():
            if "that a spreadsheet program made of the name" in line:
                path = line.split(": ")[2]
                found[path] = line.split(" looks like ")[1].split(" that a spreadsheet")[0]
        return found

    def test_with_readme_settings_only_what_calc_cannot_hold_changes(self):
        before = self.files()
        saved = self.through_calc(self.export(), README_SETTINGS)
        result = self.import_csv(saved)
        # Calc keeps no tab in a cell; every other name comes back as it was.
        self.assertEqual(result.returncode, 8, result.out + result.err)
        self.assertEqual(self.flagged(result), {"ROMS\\TAB.ROM": "its tabs or line breaks dropped"})
        self.assertEqual(self.files(), before)
        result = self.import_csv(saved, "--yes")
        self.assertEqual(result.returncode, 0, result.err)
        self.assertEqual([l for l in result.out.splitlines() if l.startswith("changed: ")],
                         ['changed: ROMS\\TAB.ROM: "Tab\\there" -> "Tabhere"'])

    def test_with_calcs_defaults_every_change_it_makes_is_caught(self):
        before = self.files()
        saved = self.through_calc(self.export(), CALC_DEFAULTS)
        result = self.import_csv(saved)
        self.assertEqual((result.returncode, result.out), (8, ""), result.err)
        self.assertEqual(self.flagged(result), {path: why for path, _, why in NAMES if why})
        self.assertEqual(self.files(), before)
        # The names guarded against formulas and the quoted ones are not among the changes.
        result = self.import_csv(saved, "--yes", "--preview")
        changed = {l.split(": ")[1] for l in result.out.splitlines() if l.startswith("changed: ")}
        self.assertEqual(changed, {path for path, _, why in NAMES if why})


def main():
    global SOFFICE
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, help="the built quorbel-cli")
    args, rest = parser.parse_known_args()
    SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")
    if not SOFFICE:
        print("LibreOffice Calc (soffice) is not installed: skipped")
        sys.exit(SKIPPED)
    e2e.CLI = os.path.abspath(args.cli)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
