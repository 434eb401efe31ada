"""The card of the tidy names in the vfat test: long file names in the naming
conventions' style on a FAT32 card, an old list with names kept as their
files give them and one typed, a favourite; a run with --tidy-names, then
names tidy (preview, for real, twice), names tidy --keep-tags with one class
and then another (the tidy names made again, the typed one kept), names
tidy with a DAT that knows a tidied file and the typed one (only the tidied
one renamed), names export with its file and origin columns, and names tidy
--all, each checked from its JSON and the card's files."""

import csv
import io
import json
import os
import zlib

import cards
import launcher_files as lf

CARD = "fat32-tidy"
OPTIONS = "shortname=mixed,utf8=1"
CODE_PAGE = 437
ROM = lf.rom_image(2)

# New images: not in the old list, so the run tidies them.
NEW = {
    "Metal Gear (1987)(Konami)[a].rom": "Metal Gear",
    "Super_Mario_Bros.rom": "Super Mario Bros",
    "R-Type (1988)(Irem)(JP)[!].rom": "R-Type",
    "Game X (1987)(Disk 1 of 2).rom": "Game X (Disk 1 of 2)",
    "Game X (1987)(Disk 2 of 2).rom": "Game X (Disk 2 of 2)",
    "Zanac (1986)(Pony)(v1.1).rom": "Zanac",
}
# In the old list under their file names: the run keeps them, names tidy
# tidies them. _Zork_ moves from section # to Z, with its favourite.
KEPT = {
    "Knight Lore (1984)(Ultimate).rom": "Knight Lore",
    "Nemesis (1986)(Konami).rom": "Nemesis",
    "_Zork_(1980).rom": "Zork",
}
# Typed in the old list: only --all tidies it.
TYPED = ("Typed One (1990).rom", "My typed name", "Typed One")
DELETED = "Super_Mario_Bros.rom"  # gone before the export: its file cell is empty
# The DAT given later knows a file whose name was tidied and the typed one's.
DAT_NAMES = {"Nemesis (1986)(Konami).rom": "Gradius (Europe)", TYPED[0]: "Typed Game (Japan)"}
DAT = "tidy.xml"


def images():
    return list(NEW) + list(KEPT) + [TYPED[0]]


def content(name):
    """An image of its own, so that a DAT knows it by its CRC32."""
    data = bytearray(ROM)
    data[16:16 + len(name.encode())] = name.encode()
    return bytes(data)


def dat_file():
    games = "".join(f'<game name="{title}"><rom name="{title}.rom" size="{len(content(n))}" '
                    f'crc="{zlib.crc32(content(n)):08x}"/></game>\n' for n, title in DAT_NAMES.items())
    return f'<?xml version="1.0"?>\n<datafile>\n{games}</datafile>\n'.encode()


def make(folder):
    """The card image, its old files and the plan's steps for device vd?."""
    image = cards.image_of(folder, CARD)
    env = cards.mtools_env(folder, CODE_PAGE)
    cards.new_image(image, 32, 64, CODE_PAGE)
    cards.copy_images(image, env, {name: content(name) for name in images()})
    shorts = cards.short_paths(image, env, images())
    old = {**{n: n for n in KEPT}, TYPED[0]: TYPED[1]}
    lines = sorted(((lf.simple_section(name), 1, shorts[n], name) for n, name in old.items()),
                   key=lambda line: line[0])
    def favourite(name):
        line = [line for line in lines if line[3] == old[name]][0]
        return (shorts[name], line[0], [l for l in lines if l[0] == line[0]].index(line), 1,
                old[name])
    favourites = [favourite("_Zork_(1980).rom"), favourite(TYPED[0])]
    cards.put_files(folder, image, env, {"romList.lch": lf.encode_list(lines),
                                         "VRAX.FAV": lf.encode_favourites(favourites),
                                         DAT: dat_file()})
    with open(os.path.join(folder, "tidy-short-names.json"), "w") as f:
        json.dump({n: p.hex() for n, p in shorts.items()}, f, indent=1)
    return image


def plan(device):
    return [f"card {device} {CARD} {OPTIONS}",
            "cli 'tidy run' --root /mnt --tidy-names --json",
            "cli 'tidy show' show /mnt/romList.lch --json",
            "cli 'tidy preview' names tidy --root /mnt --preview --json",
            "cli 'tidy names' names tidy --root /mnt --json",
            "cli 'tidy again' names tidy --root /mnt --json",
            "cli 'tidy region' names tidy --root /mnt --keep-tags region --json",
            "cli 'tidy version' names tidy --root /mnt --keep-tags version --json",
            f"cli 'tidy dat' names tidy --root /mnt --dat /mnt/{DAT} --json",
            f'delete_image "{DELETED}"',
            "cli 'tidy export' names export --root /mnt",
            "cli 'tidy all' names tidy --root /mnt --all --json",
            f"check_card {device} {CARD} 1"]


def shown_names(out):
    """path bytes (as cp1252 text) -> name of every line of a show --json."""
    shown = json.loads(out)
    return {e["path"]: e["name"] for s in shown["sections"] for e in s["entries"]}


def check(folder, f, steps):
    image = cards.image_of(folder, CARD)
    env = cards.mtools_env(folder, CODE_PAGE)
    with open(os.path.join(folder, "tidy-short-names.json")) as file:
        shorts = {n: bytes.fromhex(p).decode("cp437") for n, p in json.load(file).items()}

    def step(label):
        s = steps.get(label)
        if not f.expect(s is not None, f"{CARD}: step '{label}' did not happen"):
            return None
        out = "\n".join(s["out"])
        f.expect(s["rc"] == 0, f"{CARD}: '{label}' exit code {s['rc']}: {out}")
        return out

    def as_json(label):
        out = step(label)
        try:
            return json.loads(out) if out else None
        except ValueError:
            f.expect(False, f"{CARD}: '{label}' printed no JSON: {out}")
            return None

    def changes(report):
        return {c["path"]: (c["old_name"], c["new_name"]) for c in report["changes"]}

    run = as_json("tidy run")
    if run:
        f.expect(run["new_count"] == len(NEW) and run["kept_count"] == len(KEPT) + 1,
                 f"{CARD}: the run counted {run['new_count']} new, {run['kept_count']} kept")
    show = step("tidy show")
    if show:
        names = shown_names(show)
        want = {shorts[n]: t for n, t in NEW.items()}
        want.update({shorts[n]: n for n in KEPT})
        want[shorts[TYPED[0]]] = TYPED[1]
        f.expect(names == want, f"{CARD}: after the run {names}\n  expected {want}")

    tidied = {shorts[n]: (n, t) for n, t in KEPT.items()}
    preview = as_json("tidy preview")
    if preview:
        f.expect(changes(preview) == tidied and preview["list_written"] == 0,
                 f"{CARD}: the preview {preview}")
    names_run = as_json("tidy names")
    if names_run:
        # Typed: the one name typed; the run's tidy names are made again, the same.
        f.expect(changes(names_run) == tidied and names_run["typed"] == 1
                 and names_run["unchanged"] == len(NEW)
                 and names_run["list_written"] == 1 and names_run["fav_written"] == 1
                 and names_run["fav_kept"] == 2, f"{CARD}: names tidy {names_run}")
    again = as_json("tidy again")
    if again:
        f.expect(again["changed"] == 0 and again["list_written"] == 0 and again["typed"] == 1
                 and again["unchanged"] == len(NEW) + len(KEPT),
                 f"{CARD}: names tidy a second time {again}")
    r_type, zanac = shorts["R-Type (1988)(Irem)(JP)[!].rom"], shorts["Zanac (1986)(Pony)(v1.1).rom"]
    for label, want in (("tidy region", {r_type: ("R-Type", "R-Type (JP)")}),
                        ("tidy version", {r_type: ("R-Type (JP)", "R-Type"),
                                          zanac: ("Zanac", "Zanac (v1.1)")}),
                        ("tidy dat", {shorts["Nemesis (1986)(Konami).rom"]: ("Nemesis", "Gradius"),
                                      zanac: ("Zanac (v1.1)", "Zanac")})):
        report = as_json(label)
        if report:
            f.expect(changes(report) == want and report["typed"] == 1 and report["list_written"] == 1,
                     f"{CARD}: {label} {report}\n  expected the changes {want}")

    export = step("tidy export")
    if export:
        text = export.lstrip("\ufeff").replace("\r", "")
        rows = [row for row in csv.reader(io.StringIO(text)) if row]
        f.expect(rows[0] == ["path", "size_kib", "name", "file", "origin"],
                 f"{CARD}: export header {rows[0]}")
        files = {r[0]: r[3] for r in rows[1:]}
        want = {shorts[n]: ("" if n == DELETED else n) for n in images()}
        f.expect(files == want, f"{CARD}: export files {files}\n  expected {want}")
        origins = {r[0]: r[4] for r in rows[1:] if r[0] != shorts[DELETED]}
        want = {shorts[n]: "tidy" for n in images() if n != DELETED}
        want[shorts[TYPED[0]]] = "typed"
        nemesis = shorts["Nemesis (1986)(Konami).rom"]
        f.expect(origins.pop(nemesis, "") == f"dat:{DAT}", f"{CARD}: export origin of Nemesis")
        del want[nemesis]
        f.expect(origins == want, f"{CARD}: export origins {origins}\n  expected {want}")

    every = as_json("tidy all")
    if every:
        f.expect(changes(every) == {shorts[TYPED[0]]: (TYPED[1], TYPED[2]),
                                    shorts["Nemesis (1986)(Konami).rom"]: ("Gradius", "Nemesis")}
                 and every["gone"] == 1 and every["fav_kept"] == 2,
                 f"{CARD}: names tidy --all {every}")

    # The card as the last step left it: _Zork_ has moved from # to Z (its
    # 8.3 initial keeps a line in #); the typed name's ROM has left M for T,
    # where its 8.3 initial already was, and its favourite went with it.
    final = lf.decode_list(cards.read_from_card(image, env, "romList.lch") or b"")

    def lines_of(name):
        return {(l["section"], l["position"]): l for l in final if l["path"] == shorts[name]}
    zork, typed = lines_of("_Zork_(1980).rom"), lines_of(TYPED[0])
    f.expect(sorted(s for s, _ in zork) == ["#", "Z"]
             and all(l["name"] == "Zork" for l in zork.values()),
             f"{CARD}: _Zork_ is listed as {zork}")
    f.expect(sorted(s for s, _ in typed) == ["T"]
             and all(l["name"] == TYPED[2] for l in typed.values()),
             f"{CARD}: {TYPED[0]} is listed as {typed}")
    favourites = lf.decode_favourites(cards.read_from_card(image, env, "VRAX.FAV") or b"")
    places = [(e["section"], e["position"], e["name"]) for e in favourites["entries"]]
    f.expect(len(places) == 2 and places[0][:2] in zork and places[0][2] == "Zork"
             and places[1][:2] in typed and places[1][2] == TYPED[2],
             f"{CARD}: the favourites are {favourites['entries']}")
    fsck = steps.get(f"fsck {CARD} 1")
    f.expect(fsck is not None and fsck["rc"] == 0, f"{CARD}: fsck.fat -n after the steps")
