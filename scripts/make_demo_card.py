#!/usr/bin/env python3
"""Makes a demo SD card folder for quorbel-cli: ROM images with and without
the "AB" signature, one whose name is too long for an 8.3 name, a sub-folder,
and an old romList.lch and VRAX.FAV from an earlier run, with a name that the
user changed by hand and a ROM that has gone since."""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import launcher_files as lf  # noqa: E402

# (path under the card, size in KiB, signature)
IMAGES = [
    ("ROMS/GALAGA.ROM", 16, True),
    ("ROMS/ARKANOID.ROM", 32, True),
    ("ROMS/NEMESIS.ROM", 128, True),
    ("ROMS/THEGOON.ROM", 32, True),
    ("ROMS/BROKEN.ROM", 16, False),
    ("ROMS/Metal Gear Special Edition.rom", 128, True),
    ("ROMS/SPORTS/HYPER.ROM", 16, True),
    ("ROMS/SPORTS/KONAMI~1.ROM", 8, True),
]

# The list of the earlier run: the user renamed two ROMs, and OLDGAME.ROM
# has been deleted since. (section, size, 8.3 path, display name)
OLD_LIST = [
    (1, 32, "ROMS\\ARKANOID.ROM", "Arkanoid"),
    (7, 16, "ROMS\\GALAGA.ROM", "Galaga (arcade)"),
    (7, 32, "ROMS\\THEGOON.ROM", "Goonies"),
    (15, 16, "ROMS\\OLDGAME.ROM", "Old Game"),
]

# Favourites of that list: (8.3 path, section, position, size, name).
OLD_FAVOURITES = [
    ("ROMS\\GALAGA.ROM", 7, 0, 16, "Galaga (arcade)"),
    ("ROMS\\OLDGAME.ROM", 15, 0, 16, "Old Game"),
    ("ROMS\\THEGOON.ROM", 7, 1, 32, "Goonies"),
]
CURRENT_ROM = (1, 0, "ROMS\\ARKANOID.ROM")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_card(card):
    if os.path.exists(card):
        shutil.rmtree(card)
    for relative, size_kib, signature in IMAGES:
        write(os.path.join(card, *relative.split("/")), lf.rom_image(size_kib, signature))
    write(os.path.join(card, "ROMS", "README.TXT"), b"Not a ROM image: passed over.\n")
    write(os.path.join(card, "romList.lch"), lf.encode_list(OLD_LIST))
    write(os.path.join(card, "VRAX.FAV"), lf.encode_favourites(OLD_FAVOURITES, CURRENT_ROM))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("card", help="the folder to make (emptied first)")
    make_card(parser.parse_args().card)


if __name__ == "__main__":
    main()
