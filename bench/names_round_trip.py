#!/usr/bin/env python3
"""Times the names round trip of quorbel-cli on a full list of 65,535 lines.

One card folder with a romList.lch of 65,535 ROMs (one line each, 2,520 or so
per section), their images (empty files) and a VRAX.FAV of 64 favourites:
`names export` to a file (each folder listed for the file column), `names
import` of that file unedited (which writes nothing), `names import` of a copy
in which every name was edited (which lays the list out again and writes it
and the favourites), `names tidy` of the typed names (which lists the folder,
tidies nothing and writes nothing) and `names tidy --all` (every name becomes
its file's tidy name: the list and the favourites written); the list and
favourites are put back before each step. Medians of alternated runs, warm
cache; every step also as a ratio to the floor, a `find` listing of the same
folder with each file's size (the names commands take each file's status
from the listing, as the scan does).
"""
import argparse
import csv
import io
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
import launcher_files as lf  # noqa: E402
from whole_run import timed  # noqa: E402

COUNT = 65535


def make_card(card):
    letters = lf.SECTION_LETTERS[1:]
    lines = sorted(((1 + i % 26, 1 + i % 64, "ROMS\\%s%05d.ROM" % (letters[i % 26], i),
                     "%s game number %d" % (letters[i % 26], i)) for i in range(COUNT)),
                   key=lambda line: line[0])
    favourites = [(path, section, 0, size, name) for section, size, path, name in lines[::1024]][:64]
    os.makedirs(os.path.join(card, "ROMS"))
    for _, _, path, _ in lines:
        open(os.path.join(card, path.replace("\\", os.sep)), "wb").close()
    files = {"romList.lch": lf.encode_list(lines), "VRAX.FAV": lf.encode_favourites(favourites)}
    for name, data in files.items():
        with open(os.path.join(card, name), "wb") as f:
            f.write(data)
    return files


def put_back(card, files):
    for name, data in files.items():
        with open(os.path.join(card, name), "wb") as f:
            f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True, help="folder for the card and the table")
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    os.makedirs(args.work, exist_ok=True)
    card = tempfile.mkdtemp(prefix="names-card", dir=args.work)
    try:
        files = make_card(card)
        subprocess.check_call([cli, "names", "export", "--output", "names.csv"], cwd=card,
                              stdout=subprocess.DEVNULL)
        with open(os.path.join(card, "names.csv"), "rb") as f:
            text = f.read()[3:].decode("utf-8")
        rows = list(csv.reader(io.StringIO(text, newline="")))
        edited = io.StringIO(newline="")
        csv.writer(edited, lineterminator="\r\n").writerows(
            [rows[0]] + [[r[0], r[1], r[2] + " (\u00e9dit\u00e9)"] for r in rows[1:]])
        with open(os.path.join(card, "edited.csv"), "wb") as f:
            f.write(b"\xef\xbb\xbf" + edited.getvalue().encode("utf-8"))

        steps = [
            ("export to a file", [cli, "names", "export", "--output", "out.csv"]),
            ("import unedited (writes nothing)", [cli, "names", "import", "names.csv"]),
            # The images are empty, not of the sizes that the list gives them.
            ("import, every name edited", [cli, "names", "import", "--yes", "edited.csv"]),
            ("tidy, typed names (writes nothing)", [cli, "names", "tidy"]),
            ("tidy --all, every name changed", [cli, "names", "tidy", "--all"]),
            ("find with sizes (the floor)",
             ["find", card, "-iname", "*.rom", "-printf", "%s %p\n"]),
        ]
        times = {name: [] for name, _ in steps}
        for _ in range(args.rounds):
            for name, cmd in steps:
                put_back(card, files)
                times[name].append(timed(cmd, card))
        table = ["names round trip, %d lines, median of %d runs" % (COUNT, args.rounds), ""]
        medians = {name: statistics.median(times[name]) for name, _ in steps}
        floor = medians["find with sizes (the floor)"]
        table += ["%-36s %8.1f ms %6.2fx" % (name, 1000 * medians[name], medians[name] / floor)
                  for name, _ in steps]
        table += ["", "targets: export to a file and tidy (writes nothing) <= 1.2x the floor"]
        text = "\n".join(table) + "\n"
        print(text, end="")
        with open(os.path.join(args.work, "names_round_trip.txt"), "w") as f:
            f.write(text)
    finally:
        shutil.rmtree(card)


if __name__ == "__main__":
    main()
