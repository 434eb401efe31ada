#!/usr/bin/env python3
"""Writes a ClrMamePro DAT that knows every ".rom" image under a tree.

One game per image, with the image's size, CRC32 and SHA-1: a run with this
DAT reads every image that it adds to the list whole and hashes it with
both, the dearest case of --dat.
"""
import argparse
import hashlib
import os
import zlib


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tree")
    parser.add_argument("out")
    parser.add_argument("--miss", action="store_true",
                        help="give each rom a CRC32 that its image lacks: every image is read, none named")
    args = parser.parse_args()
    games = []
    for folder, _, files in sorted(os.walk(args.tree)):
        for name in sorted(files):
            if not name.lower().endswith(".rom"):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            title = "Game %d (Bench)" % len(games)
            games.append('game (\n\tname "%s"\n\trom ( name "%s.rom" size %d crc %08x sha1 %s )\n)\n'
                         % (title, title, len(data), zlib.crc32(data) ^ (0xFFFFFFFF if args.miss else 0),
                            hashlib.sha1(data).hexdigest()))
    with open(args.out, "w", encoding="utf-8") as f:
        f.write('clrmamepro (\n\tname "Bench"\n)\n\n' + "\n".join(games))


if __name__ == "__main__":
    main()
