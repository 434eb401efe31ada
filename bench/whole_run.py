#!/usr/bin/env python3
"""Times whole runs of quorbel-cli against floors on generated trees.

For each tree size: quorbel-cli with every option on and with --no-signature,
`find ROOT -iname '*.rom'` (listing only), read_floor --list-only (listing
with each entry's status, directory-relative), read_floor (the same plus
2 bytes of every ".rom") and read_floor --places (the same, then the 2 bytes
of each later place of the signature test until one holds "AB"), run in turn in one loop on the same tree, warm
cache. The table gives medians, the ratios to the floors, the peak resident
memory of each run and the growth exponent from the smallest tree to the
largest.

With --dat, each tree also gets a DAT that knows every image
(bench/make_dat.py), and the table compares runs that add every image to
the list (--no-update-list) without and with it: the cost of reading the
images whole and hashing them. A second DAT knows each image's size and
none of its CRC32s (make_dat.py --miss): the run with it against
read_floor --crc, which reads every image whole with its CRC32 alone.
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(cmd, cwd=None):
    """Wall time in seconds of one run."""
    start = time.perf_counter()
    code = subprocess.call(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if code != 0:
        sys.exit("%s exited with %d" % (" ".join(cmd), code))
    return elapsed


def peak_kib(cmd):
    """Peak resident memory of one run in KiB, as GNU time measures it. A child
    of this script would count the script's own pages from before its exec."""
    with tempfile.NamedTemporaryFile("r") as out:
        code = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", out.name] + cmd,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if code != 0:
            sys.exit("%s exited with %d" % (" ".join(cmd), code))
        return int(out.read().split()[-1])


def ensure_tree(root, count):
    """Makes the tree unless a complete one is there: it is made under another
    name and renamed when done, so that an interrupted run leaves no half tree
    to be measured later."""
    if os.path.isdir(root):
        return
    partial = root + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(HERE, "make_tree.py"), partial, str(count)], check=True)
    os.rename(partial, root)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--work", required=True, help="folder for the trees and the table")
    parser.add_argument("--sizes", default="1024,8192,32768")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--dat", action="store_true", help="also time runs with a DAT of every image")
    args = parser.parse_args()

    sizes = [int(s) for s in args.sizes.split(",")]
    os.makedirs(args.work, exist_ok=True)
    # The runs with and without the signature test alternate, so each one
    # adds or removes the lines of the unsigned images that the other left;
    # on a tree outside FAT some images have no 8.3 name, and without --force
    # such a removal would stop the run before it writes.
    commands = {
        "quorbel": lambda root: [args.cli, "--quiet", "--force", "--root", root],
        "quorbel --no-signature": lambda root: [args.cli, "--quiet", "--force", "--no-signature", "--root",
                                                root],
        "find": lambda root: ["find", root, "-iname", "*.rom"],
        "list floor": lambda root: [args.floor, "--list-only", root],
        "read floor": lambda root: [args.floor, root],
        "places floor": lambda root: [args.floor, "--places", root],
    }
    if args.dat:
        commands["new list"] = lambda root: [args.cli, "--quiet", "--force", "--no-update-list", "--root", root]
        commands["new list --dat"] = lambda root: [args.cli, "--quiet", "--force", "--no-update-list", "--dat",
                                                   root + ".dat", "--root", root]
        commands["--dat, no CRC matches"] = lambda root: [args.cli, "--quiet", "--force", "--no-update-list",
                                                          "--dat", root + ".miss.dat", "--root", root]
        commands["crc floor"] = lambda root: [args.floor, "--crc", root]
    results = {}
    for n in sizes:
        root = os.path.join(args.work, "tree-%d" % n)
        ensure_tree(root, n)
        if args.dat and not os.path.exists(root + ".dat"):
            subprocess.run([sys.executable, os.path.join(HERE, "make_dat.py"), root, root + ".dat"],
                           check=True)
        if args.dat and not os.path.exists(root + ".miss.dat"):
            subprocess.run([sys.executable, os.path.join(HERE, "make_dat.py"), "--miss", root,
                            root + ".miss.dat"], check=True)
        # The first run writes the old list that every timed run merges with.
        subprocess.run(commands["quorbel"](root), check=True, stdout=subprocess.DEVNULL)
        for name in commands:  # warm the cache
            timed(commands[name](root))
        times = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, make in commands.items():
                times[name].append(timed(make(root)))
        peaks = {name: peak_kib(make(root)) for name, make in commands.items()}
        results[n] = ({k: statistics.median(v) for k, v in times.items()}, peaks)

    lines = []
    lines.append("Whole runs of quorbel-cli against the floors (median of %d alternated runs, warm cache)" % args.runs)
    lines.append("")
    header = "%8s | %12s %12s %10s %10s %10s %10s | %9s %9s %9s %9s | %10s %10s" % (
        "images", "quorbel ms", "no-sig ms", "find ms", "list ms", "floor ms", "places ms", "nosig/find",
        "nosig/list", "q/floor", "q/places", "peak KiB", "nosig KiB")
    lines.append(header)
    lines.append("-" * len(header))
    for n in sizes:
        med, peak = results[n]
        lines.append("%8d | %12.1f %12.1f %10.1f %10.1f %10.1f %10.1f | %9.2fx %8.2fx %8.2fx %8.2fx | %10d %10d" % (
            n, med["quorbel"] * 1e3, med["quorbel --no-signature"] * 1e3, med["find"] * 1e3,
            med["list floor"] * 1e3, med["read floor"] * 1e3, med["places floor"] * 1e3,
            med["quorbel --no-signature"] / med["find"], med["quorbel --no-signature"] / med["list floor"],
            med["quorbel"] / med["read floor"], med["quorbel"] / med["places floor"], peak["quorbel"],
            peak["quorbel --no-signature"]))
    if len(sizes) > 1:
        lo, hi = sizes[0], sizes[-1]
        lines.append("")
        for name in ("quorbel", "quorbel --no-signature"):
            exponent = math.log(results[hi][0][name] / results[lo][0][name]) / math.log(hi / lo)
            lines.append("growth exponent of %s from %d to %d images: %.2f" % (name, lo, hi, exponent))
    if args.dat:
        lines.append("")
        lines.append("every image new to the list (--no-update-list), without and with a DAT that knows all:")
        lines.append("%8s | %12s %12s %10s | %10s" % ("images", "no DAT ms", "DAT ms", "extra ms", "DAT KiB"))
        for n in sizes:
            med, peak = results[n]
            lines.append("%8d | %12.1f %12.1f %10.1f | %10d" % (
                n, med["new list"] * 1e3, med["new list --dat"] * 1e3,
                (med["new list --dat"] - med["new list"]) * 1e3, peak["new list --dat"]))
        lines.append("")
        lines.append("a DAT that knows every image's size and none of its CRC32s, against reading every image")
        lines.append("whole with its CRC32 (target <= 1.2x):")
        lines.append("%8s | %12s %12s | %9s" % ("images", "DAT ms", "crc floor ms", "DAT/floor"))
        for n in sizes:
            med, _ = results[n]
            lines.append("%8d | %12.1f %12.1f | %8.2fx" % (
                n, med["--dat, no CRC matches"] * 1e3, med["crc floor"] * 1e3,
                med["--dat, no CRC matches"] / med["crc floor"]))
    lines.append("")
    lines.append("targets: no-sig/find <= 1.5, quorbel/floor <= 1.5, exponent <= 1.1, peak <= 65536 KiB at 32768;")
    lines.append("at 32768: no-sig/list <= 1.2 and quorbel/floor <= 1.2 (the floors walk with directory-relative calls);")
    lines.append("q/places: against a floor that also makes the signature test's own reads of every image")
    table = "\n".join(lines) + "\n"
    with open(os.path.join(args.work, "whole_run.txt"), "w") as f:
        f.write(table)
    sys.stdout.write(table)


if __name__ == "__main__":
    main()
