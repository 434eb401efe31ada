#!/usr/bin/env python3
"""Makes a reproducible SD-card-like tree for the benchmarks.

ROOT/ROMS holds COUNT ".rom" images spread over folders up to 4 levels deep,
sparse files of 8 KiB to 1 MiB, most with "AB" at offset 0, some only at an
8 KiB boundary, some without; names of every kind (8.3, long, accented, paths
too long for the launcher) and other files beside them. ROOT/VRAX.FAV names a
few of the images, so that a run has favourites to rewrite; the old
"romList.lch" comes from a first run over the tree.
"""
import argparse
import os
import random
import struct

SIZES = [8 << 10, 16 << 10, 32 << 10, 48 << 10, 64 << 10, 128 << 10, 256 << 10, 512 << 10, 1 << 20]
# Where "AB" is: at offset 0, only at an 8 KiB boundary, nowhere.
PLACES = [80, 10, 10]
# A real card for the cold-card benchmark: the sizes of actual ROMs (about
# 46 KiB on average), about one image in ten without "AB" at offset 0, and
# folders shallow enough for every image to be listed.
CARD_SIZES = {8 << 10: 10, 16 << 10: 20, 32 << 10: 35, 48 << 10: 10, 64 << 10: 15, 128 << 10: 8, 256 << 10: 2}
CARD_PLACES = [90, 5, 5]


def folder_names(rng, count, card):
    """Relative folder paths (lists of components) under ROMS; on a card, no
    deeper than the launcher's 31-byte paths allow."""
    folders = []
    for i in range(count):
        depth = rng.choices([1, 2, 3, 4], weights=[60, 40, 0, 0] if card else [50, 30, 15, 5])[0]
        parts = ["SET%03d" % (i % 1000)]
        for level in range(1, depth):
            kind = rng.random()
            if kind < 0.85:
                parts.append("S%d%02d" % (level, rng.randrange(100)))
            elif kind < 0.95:
                parts.append("Long Folder %d" % rng.randrange(100))  # no 8.3 name outside FAT
            else:
                parts.append("Dossier é%d" % rng.randrange(10))
        folders.append(parts)
    return folders


def file_name(rng, serial):
    kind = rng.random()
    if kind < 0.60:
        return "G%05d.ROM" % serial
    if kind < 0.75:
        return "g%05d.rom" % serial
    if kind < 0.85:
        return "A-%05d.Rom" % serial
    if kind < 0.93:
        return "Super Game %d (Europe).rom" % serial
    return "Jeu élégant %d.rom" % serial


def write_image(rng, path, card):
    if card:
        size = rng.choices(list(CARD_SIZES), weights=list(CARD_SIZES.values()))[0]
    else:
        size = rng.choice(SIZES)
    at_zero, at_boundary, _ = CARD_PLACES if card else PLACES
    with open(path, "wb") as f:
        f.truncate(size)
        where = rng.random() * 100
        if where < at_zero:
            f.seek(0)
            f.write(b"AB")
        elif where < at_zero + at_boundary:
            if size > 32768:
                f.seek(8192 * rng.randrange(1, min(size, 1 << 20) // 8192))
            else:
                f.seek(16384 if size >= 16386 else 0)
            f.write(b"AB")
        else:
            f.seek(0)
            f.write(b"\x00\x00")
    return size


def favourites(paths):
    """A VRAX.FAV naming the given 8.3 paths, the first as current ROM."""
    header = bytearray(48)
    header[0:4] = b"VRXF"
    header[4] = 1
    header[5] = len(paths)
    header[6] = 7
    header[7] = 0
    header[8] = 1
    cur = paths[0].encode("ascii")[:32]
    header[10:10 + len(cur)] = cur
    body = bytearray()
    for p in paths:
        entry = bytearray(106)
        raw = p.encode("ascii")[:32]
        entry[0:len(raw)] = raw
        entry[32:34] = struct.pack("<H", 1)
        entry[35] = 7
        entry[37:40] = b"old"
        body += entry
    return bytes(header + body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--card", action="store_true",
                        help="the images of a real card: actual ROM sizes, fewer without AB at 0")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    roms = os.path.join(args.root, "ROMS")
    os.makedirs(roms, exist_ok=True)
    folders = folder_names(rng, max(4, args.count // 64), args.card)
    for parts in folders:
        os.makedirs(os.path.join(roms, *parts), exist_ok=True)
        with open(os.path.join(roms, *parts, "readme.txt"), "w") as f:
            f.write("not an image\n")

    short_paths = []
    for serial in range(args.count):
        parts = rng.choice(folders)
        name = file_name(rng, serial)
        write_image(rng, os.path.join(roms, *parts, name), args.card)
        if serial % 10 == 0:
            with open(os.path.join(roms, *parts, "G%05d.SAV" % serial), "wb") as f:
                f.write(b"\0" * 16)
        short = "\\".join(["ROMS"] + parts + [name]).upper()
        if name.startswith(("G", "g", "A-")) and short.isascii() and " " not in short and len(short) <= 31:
            short_paths.append(short)

    fav = [short_paths[i] for i in range(0, len(short_paths), max(1, len(short_paths) // 20))][:20]
    with open(os.path.join(args.root, "VRAX.FAV"), "wb") as f:
        f.write(favourites(fav))


if __name__ == "__main__":
    main()
