"""The demo SD card (scripts/make_demo_card.py) as a test fixture: made in a
folder, and what a run with the default options must have written there.
Holds on every system: the names and 8.3 aliases that differ between Linux
and Wine are left out of the checks."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import launcher_files as lf  # noqa: E402
import make_demo_card  # noqa: E402


def make(folder):
    """Adds the demo card to folder (ROMS/..., romList.lch, VRAX.FAV), beside
    what is there already."""
    scratch = tempfile.mkdtemp(prefix="quorbel-card-")
    try:
        card = os.path.join(scratch, "card")
        make_demo_card.make_card(card)
        shutil.copytree(card, folder, dirs_exist_ok=True)
    finally:
        shutil.rmtree(scratch)


def run_problems(folder):
    """What is wrong with the romList.lch that one default run left in
    folder (with --force on a disk that keeps no 8.3 names, where the
    long-named image has none); empty when the run did its job."""
    try:
        with open(os.path.join(folder, "romList.lch"), "rb") as f:
            lines = lf.decode_list(f.read())
    except (OSError, ValueError) as error:
        return [f"no readable romList.lch: {error}"]
    names = {line["path"]: line["name"] for line in lines}
    problems = []
    # The names typed in the old list are kept, the gone ROM and the image
    # without the signature are not listed, the new ones are.
    for path, name in (("ROMS\\ARKANOID.ROM", "Arkanoid"), ("ROMS\\GALAGA.ROM", "Galaga (arcade)"),
                       ("ROMS\\NEMESIS.ROM", "NEMESIS.ROM"),
                       ("ROMS\\SPORTS\\HYPER.ROM", "HYPER.ROM")):
        if names.get(path) != name:
            problems.append(f"{path} is listed as {names.get(path)!r}, not {name!r}")
    for path in ("ROMS\\OLDGAME.ROM", "ROMS\\BROKEN.ROM"):
        if path in names:
            problems.append(f"{path} is still listed")
    return problems
