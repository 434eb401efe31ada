"""The card of the record beside the list in the vfat test: images with names
typed in the old list and favourites on a FAT32 card, then what collectors do
to a card between runs, done by the virtual machine's vfat, a run after each:
an image renamed, one moved into a sub-folder, a whole folder renamed by a
script, an image deleted and another copied in onto its reused ~1 name (with
another size, and with the same size but another long name), two images
swapped, and a pair of the same size and time both renamed. After each run
names export and show VRAX.FAV say which file holds which name and which
favourites are left, checked by the files' long names; a names file exported
before the reuse is refused."""

import csv
import io
import json
import os
import subprocess
import tempfile

import cards
import launcher_files as lf

CARD = "fat32-record"
OPTIONS = "shortname=mixed,utf8=1"
CODE_PAGE = 437
SPARE = "SPARE"  # beside ROMS, so that no run lists what is copied from it

# long name under ROMS -> (size KiB, typed name, a favourite)
IMAGES = {
    "Super Cobra (1981).rom": (16, "My Cobra", True),
    "Knightmare (1986)(Konami)[a].rom": (32, "Knightmare", True),
    "Penguin Adventure.rom": (128, "Penguin!", True),
    "COLL/Game 01.rom": (8, "Coll 1", False),
    "COLL/Game 02.rom": (24, "Coll 2", True),
    "COLL/Game 03.rom": (40, "Coll 3", False),
    "Zanac Original.rom": (48, "Zanac typed", True),
    "Swap Alpha One.rom": (56, "First", False),
    "Swap Alpha Two.rom": (64, "Second", False),
    "Twin A.rom": (72, "Twin one", True),
    "Twin B.rom": (72, "Twin two", False),
    "Plain.rom": (80, "Plain typed", False),
}
SPARES = {"Knightmare III - Shalom (1987)(Konami).rom": 128, "Zanac Other.rom": 48}
# Times of the files (seconds since 1970, even: FAT keeps two seconds); the
# twins share theirs.
BASE_TIME = 1262304000


def time_of(name):
    return BASE_TIME + 2 * (0 if name.startswith("Twin") else 1 + list(IMAGES).index(name))


def content(name, size_kib):
    """A ROM image of its own: "AB", then bytes from its name."""
    data = bytearray(lf.rom_image(size_kib))
    tag = name.encode()
    data[16:16 + len(tag)] = tag if not name.startswith("Twin") else b"twin"
    return bytes(data)


R = "/mnt/ROMS/"
# label, the shell of the step, long names now -> (display name, favourite)
# after it: None for a name the step leaves as it was.
STEPS = [
    ("rename", f'mv "{R}Super Cobra (1981).rom" "{R}Super Cobra (Japan).rom"',
     {"Super Cobra (Japan).rom": ("My Cobra", True)}),
    ("move", f'mkdir {R}KONAMI && mv "{R}Penguin Adventure.rom" {R}KONAMI/',
     {"KONAMI/Penguin Adventure.rom": ("Penguin!", True)}),
    ("folder", f'for f in {R}COLL/*.rom; do mv "$f" "{R}COLL/Konami $(basename "$f")"; done',
     {f"COLL/Konami Game 0{n}.rom": (f"Coll {n}", n == 2) for n in (1, 2, 3)}),
    ("reuse", f'rm "{R}Knightmare (1986)(Konami)[a].rom" && '
              f'cp "/mnt/{SPARE}/Knightmare III - Shalom (1987)(Konami).rom" {R}',
     {"Knightmare III - Shalom (1987)(Konami).rom":
          ("Knightmare III - Shalom (1987)(Konami).rom", False)}),
    ("same-size", f'rm "{R}Zanac Original.rom" && cp "/mnt/{SPARE}/Zanac Other.rom" {R}',
     {"Zanac Other.rom": ("Zanac Other.rom", False)}),
    ("swap", f'mv "{R}Swap Alpha One.rom" {R}swap.tmp && '
             f'mv "{R}Swap Alpha Two.rom" "{R}Swap Alpha One.rom" && mv {R}swap.tmp "{R}Swap Alpha Two.rom"',
     {}),
    ("ambiguous", f'mv "{R}Twin A.rom" "{R}Pair X.rom" && mv "{R}Twin B.rom" "{R}Pair Y.rom"',
     {"Pair X.rom": ("Pair X.rom", False), "Pair Y.rom": ("Pair Y.rom", False)}),
]
# What each step must log, in the run's JSON log texts.
LOGGED = {
    "rename": ["kept with its file: My Cobra: ROMS\\SUPERC~1.ROM"],
    "move": ["kept with its file: Penguin!: ROMS\\PENGUI~1.ROM"],
    "folder": [f"kept with its file: Coll {n}: " for n in (1, 2, 3)],
    "reuse": ["replaced by another file: ROMS\\KNIGHT~1.ROM: 'Knightmare' (Knightmare (1986)(Konami)[a].rom) "
              "-> Knightmare III - Shalom (1987)(Konami).rom"],
    "same-size": ["replaced by another file: ROMS\\ZANACO~1.ROM: 'Zanac typed' (Zanac Original.rom) -> "
                  "Zanac Other.rom"],
    "swap": [],
    "ambiguous": [f"not kept with its file (files of its size and time not told apart): {n}: "
                  for n in ("Twin one", "Twin two")],
}


def make(folder):
    image = cards.image_of(folder, CARD)
    env = cards.mtools_env(folder, CODE_PAGE)
    cards.new_image(image, 32, 64, CODE_PAGE)
    with tempfile.TemporaryDirectory() as tree:
        for name, (size, _, _) in IMAGES.items():
            path = os.path.join(tree, "ROMS", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content(name, size))
            os.utime(path, (time_of(name), time_of(name)))
        for name, size in SPARES.items():
            path = os.path.join(tree, SPARE, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content(name, size))
        for top in ("ROMS", SPARE):
            subprocess.run(["mcopy", "-s", "-m", "-i", image, os.path.join(tree, top), "::/"],
                           env=env, check=True)
    shorts = {n: cards.short_path(image, env, "ROMS/" + n) for n in IMAGES}
    lines = sorted(((lf.simple_section(typed), size, shorts[n].decode("cp437"), typed)
                    for n, (size, typed, _) in IMAGES.items()), key=lambda line: line[0])

    def favourite(name):
        size, typed, _ = IMAGES[name]
        line = next(l for l in lines if l[3] == typed)
        same = [l for l in lines if l[0] == line[0]]
        return (line[2], line[0], same.index(line), size, typed)
    favourites = [favourite(n) for n, (_, _, fav) in IMAGES.items() if fav]
    cards.put_files(folder, image, env, {"romList.lch": lf.encode_list(lines),
                                         "VRAX.FAV": lf.encode_favourites(favourites)})
    return image


def observe(label):
    """The run, then what the card holds: names by file, favourites."""
    return [f"cli 'rec run:{label}' --root /mnt --json",
            f"cli 'rec names:{label}' names export --root /mnt",
            f"cli 'rec favourites:{label}' show /mnt/VRAX.FAV --json"]


def plan(device):
    lines = [f"card {device} {CARD} {OPTIONS}"] + observe("first")
    lines.append("quorbel-cli names export --root /mnt --output /tmp/rec-first.csv > /dev/null")
    for label, shell, _ in STEPS:
        lines.append(shell)
        lines += observe(label)
        if label == "reuse":
            lines.append("cli 'rec stale' names import /tmp/rec-first.csv --root /mnt --json")
    lines.append(f"check_card {device} {CARD} 1")
    return lines


def check(folder, f, steps):
    def step(label, rc=0):
        s = steps.get(label)
        if not f.expect(s is not None, f"{CARD}: step '{label}' did not happen"):
            return None
        out = "\n".join(s["out"])
        f.expect(s["rc"] == rc, f"{CARD}: '{label}' exit code {s['rc']}: {out}")
        return out

    def as_json(label, rc=0):
        out = step(label, rc)
        # The messages of standard error come first.
        out = next((line for line in (out or "").splitlines() if line.startswith("{")), "")
        try:
            return json.loads(out) if out else None
        except ValueError:
            f.expect(False, f"{CARD}: '{label}' printed no JSON: {out}")
            return None

    # Long names under ROMS (with their sub-folder) -> (name, favourite).
    want = {n: (typed, fav) for n, (_, typed, fav) in IMAGES.items()}
    for label, _, after in [("first", None, {})] + STEPS:
        if label == "rename":
            del want["Super Cobra (1981).rom"]
        elif label == "move":
            del want["Penguin Adventure.rom"]
        elif label == "folder":
            for n in (1, 2, 3):
                del want[f"COLL/Game 0{n}.rom"]
        elif label == "reuse":
            del want["Knightmare (1986)(Konami)[a].rom"]
        elif label == "same-size":
            del want["Zanac Original.rom"]
        elif label == "ambiguous":
            del want["Twin A.rom"], want["Twin B.rom"]
        want.update(after)
        run = as_json(f"rec run:{label}")
        exported = step(f"rec names:{label}")
        shown = as_json(f"rec favourites:{label}")
        if not (run and exported and shown):
            continue
        texts = [line["text"] for line in run["log"]]
        for part in LOGGED.get(label, []):
            f.expect(any(part in t for t in texts), f"{CARD}: {label}: no log line with '{part}': {texts}")
        rows = [r for r in csv.reader(io.StringIO(exported.lstrip("\ufeff").replace("\r", ""))) if r]
        header = rows[0]
        column = {c: header.index(c) for c in ("path", "name", "file")}
        by_path = {r[column["path"]]: r for r in rows[1:]}

        def long_path(row):
            """The row's file as a long path under ROMS."""
            inner = row[column["path"]].split("\\")[1:-1]
            name = row[column["file"]]
            if inner == ["KONAMI"]:
                return "KONAMI/" + name
            return "COLL/" + name if inner else name
        got = {long_path(r): r[column["name"]] for r in rows[1:]}
        favourite_files = {long_path(by_path[e["path"]]) for e in shown["entries"] if e["path"] in by_path}
        f.expect(got == {n: name for n, (name, _) in want.items()},
                 f"{CARD}: after {label} the names are {got}\n  expected {dict(want)}")
        wanted_favourites = {n for n, (_, fav) in want.items() if fav}
        f.expect(favourite_files == wanted_favourites and len(shown["entries"]) == len(wanted_favourites),
                 f"{CARD}: after {label} the favourites are {sorted(favourite_files)}, "
                 f"expected {sorted(wanted_favourites)}")

    stale = as_json("rec stale", 8)
    if stale:
        f.expect([r["path"] for r in stale["stale_rows"]] == ["ROMS\\KNIGHT~1.ROM"]
                 and stale["list_written"] == 0,
                 f"{CARD}: the names file exported before the reuse {stale}")
    # The record the last run left: typed names followed their files, the
    # images that came in are named from their files.
    data = cards.read_from_card(cards.image_of(folder, CARD), cards.mtools_env(folder, CODE_PAGE),
                                "QUORBEL.REC")
    origins = {line["long_name"]: line["origin"] for line in lf.decode_record(data or b"")}
    want = {"Super Cobra (Japan).rom": "typed", "Penguin Adventure.rom": "typed",
            "Konami Game 02.rom": "typed", "Plain.rom": "typed", "Zanac Other.rom": "file name",
            "Knightmare III - Shalom (1987)(Konami).rom": "file name", "Pair X.rom": "file name"}
    f.expect({n: origins.get(n) for n in want} == want and len(origins) == len(IMAGES),
             f"{CARD}: the record's origins {origins}")
    fsck = steps.get(f"fsck {CARD} 1")
    f.expect(fsck is not None and fsck["rc"] == 0, f"{CARD}: fsck.fat -n after the steps")
