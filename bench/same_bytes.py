#!/usr/bin/env python3
"""Checks that two builds of quorbel-cli write the same bytes on a benchmark tree.

A tree of COUNT images (bench/make_tree.py) and a DAT that knows every one of
them (bench/make_dat.py) are made once; each build then runs the same steps on
a copy of its own: a first run with --tidy-names, a second that merges with
the list the first wrote, the same again (nothing changed), one without the
signature test, two that take every image as new (with the DAT and without),
one that keeps the short initials out, and a preview. After each step the
list, the favourites, the record and their backups of the two copies must be
equal to the byte. Exits 1 and names the first step and file that differ.
"""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ["romList.lch", "VRAX.FAV", "QUORBEL.REC", "romList.lch.bak", "VRAX.FAV.bak",
         "QUORBEL.REC.bak"]


def steps(dat):
    return [
        ("first run, tidy names", ["--tidy-names"]),
        ("second run", []),
        ("the same run again", []),
        ("without the signature test", ["--no-signature"]),
        ("every image new, a DAT", ["--no-update-list", "--dat", dat]),
        ("every image new", ["--no-update-list"]),
        ("no short initials", ["--no-short-initial"]),
        ("preview", ["--preview"]),
    ]


def run(cli, root, options):
    result = subprocess.run([cli, "--quiet", "--force"] + options + ["--root", root],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return result.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--old", required=True, help="the quorbel-cli to compare with")
    parser.add_argument("--new", required=True)
    parser.add_argument("--count", type=int, default=32768)
    parser.add_argument("--work", help="folder for the trees (default: a temporary one)")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="same-bytes")
    os.makedirs(work, exist_ok=True)
    tree = os.path.join(work, "tree")
    dat = os.path.join(work, "tree.dat")
    if not os.path.isdir(tree):
        subprocess.run([sys.executable, os.path.join(HERE, "make_tree.py"), tree, str(args.count)],
                       check=True)
        subprocess.run([sys.executable, os.path.join(HERE, "make_dat.py"), tree, dat], check=True)
    roots = {}
    for build in ("old", "new"):
        roots[build] = os.path.join(work, build)
        shutil.rmtree(roots[build], ignore_errors=True)
        shutil.copytree(tree, roots[build], symlinks=True)
    for name, options in steps(dat):
        codes = {build: run(getattr(args, build), roots[build], options) for build in roots}
        if codes["old"] != codes["new"]:
            sys.exit("%s: exit code %d, was %d" % (name, codes["new"], codes["old"]))
        for file in FILES:
            old, new = (os.path.join(roots[b], file) for b in ("old", "new"))
            if os.path.exists(old) != os.path.exists(new) or (
                    os.path.exists(old) and not filecmp.cmp(old, new, shallow=False)):
                sys.exit("%s: %s differs" % (name, file))
        print("%-28s same bytes (exit code %d)" % (name, codes["new"]))
    if not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
