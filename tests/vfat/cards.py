"""The SD cards of the vfat test: FAT images made by mkfs.fat and mcopy,
each with an old romList.lch and VRAX.FAV, the plan that the virtual machine
runs on them, and the check of what quorbel-cli wrote there, read back with
mtools, whose short names come from the image itself.

    cards.py make FOLDER      images, their short names and the plan
    cards.py check FOLDER     after the virtual machine ran the plan
"""

import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import launcher_files as lf  # noqa: E402

# The images of every card, under ROMS: long name -> content.
AB_AT_START = lf.rom_image(2)
NO_SIGNATURE = bytes(4096)
AB_AT_8K = bytes(8192) + b"AB" + bytes(40 * 1024 - 8194)  # found only by the 8 KiB search
IMAGES = {
    "Super Mario Bros.rom": AB_AT_START,       # these three share their first six
    "Super Mario World.rom": AB_AT_START,      # characters: ~1, ~2, ~3
    "Super Mario Kart.rom": AB_AT_START,
    "game2.rom": AB_AT_START,                  # an 8.3 name stored with lower-case bits
    "GAME3.ROM": AB_AT_START,                  # an 8.3 name and nothing else
    "Café.rom": AB_AT_START,                   # short name CAF + É in the card's code page
    "Pokémon Édition Rouge.rom": AB_AT_START,  # accented letters in a long name
    "Dragon Quest.rom": AB_AT_START,           # renamed between the two runs
    "Metroid.rom": AB_AT_START,                # deleted between the two runs
    "Zelda Search.rom": AB_AT_8K,
    "No Signature.rom": NO_SIGNATURE,
    "Long Folder Name/Inner Game.rom": AB_AT_START,
    "Long Folder Name/Ünï Späß.rom": AB_AT_START,
}
REJECTED = {"No Signature.rom"}
RENAMED = ("Dragon Quest.rom", "Dragon Warrior.rom")
DELETED = "Metroid.rom"
# Names the user gave in the old list, and a line whose ROM is long gone.
CUSTOM_NAMES = {
    "Super Mario Bros.rom": "Mario Bros. (my name)",
    "Dragon Quest.rom": "Dragon Quest I",
    "Café.rom": "Café du Monde",
}
GONE_PATH = "ROMS\\GONE.ROM"
FAVOURITES = ["Super Mario World.rom", DELETED, "Café.rom", "Long Folder Name/Inner Game.rom"]
CURRENT = "Dragon Quest.rom"

DESKTOP = "shortname=mixed,utf8=1"
# name, FAT size, image MiB, code page, mount options
CARDS = [
    ("fat16-desktop", 16, 32, 437, DESKTOP),
    ("fat32-win95", 32, 64, 437, "shortname=win95"),
    ("fat32-stored", 32, 64, 437, "shortname=win95,utf8=0,iocharset=cp437"),
    ("fat16-cp850", 16, 32, 850, "codepage=850,iocharset=iso8859-1,shortname=mixed"),
]
# A mount whose names cannot carry É: Café's short name must be refused, not
# listed under a wrong path, and its line kept. A preview, so the card stays
# as it is.
LOSSY_MOUNT = ("fat32-win95", "shortname=win95,utf8=0,iocharset=ascii")
LOSSY_MESSAGE = "rejected (8.3 name cannot be read exactly): ROMS\\Caf?.rom"


def mtools_env(folder, code_page):
    rc = os.path.join(folder, f"mtoolsrc-{code_page}")
    with open(rc, "w") as f:
        f.write(f"default_codepage={code_page}\nmtools_skip_check=1\n")
    return dict(os.environ, MTOOLSRC=rc, LC_ALL="C.UTF-8")


def image_of(folder, card):
    return os.path.join(folder, card + ".img")


def short_path(image, env, long_path):
    """The 8.3 path from the card's root as its bytes are stored, "\\" between
    the names, as mtools reads it from the image."""
    # mtools reads "[" as the start of a set of characters; "[[]" is the one.
    out = subprocess.run(["mshortname", "-i", image, "::/" + long_path.replace("[", "[[]")], env=env,
                         check=True, capture_output=True).stdout.rstrip(b"\n")
    assert out.startswith(b"::/"), out
    return out[3:].replace(b"/", b"\\")


def short_paths(image, env, names):
    return {name: short_path(image, env, "ROMS/" + name) for name in names}


def section_of(name):
    return lf.simple_section(name)


def new_image(image, fat, mib, code_page):
    """An empty FAT card image of mib MiB."""
    if os.path.exists(image):
        os.remove(image)
    with open(image, "wb") as f:
        f.truncate(mib * 1024 * 1024)
    subprocess.run(["mkfs.fat", "-F", str(fat), f"--codepage={code_page}", "-s", "1", image],
                   check=True, capture_output=True)


def copy_images(image, env, images):
    """images (name under ROMS -> bytes) copied to the card's ROMS folder."""
    with tempfile.TemporaryDirectory() as tree:
        for name, data in images.items():
            path = os.path.join(tree, "ROMS", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        subprocess.run(["mcopy", "-s", "-i", image, os.path.join(tree, "ROMS"), "::/"],
                       env=env, check=True)


def put_files(folder, image, env, files):
    """files (name -> bytes) copied to the card's root."""
    for name, data in files.items():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["mcopy", "-o", "-i", image, path, "::/" + name], env=env, check=True)
        os.remove(path)


def make_card(folder, card, fat, mib, code_page):
    image = image_of(folder, card)
    env = mtools_env(folder, code_page)
    new_image(image, fat, mib, code_page)
    copy_images(image, env, IMAGES)
    shorts = short_paths(image, env, IMAGES)
    # The old list: the user's names, every other image under its long name,
    # and a line whose ROM is gone.
    lines = [(section_of(CUSTOM_NAMES.get(n, n.split("/")[-1])), 1, shorts[n],
              CUSTOM_NAMES.get(n, n.split("/")[-1])) for n in IMAGES if n not in REJECTED]
    lines.append((section_of("Gone"), 1, GONE_PATH, "Gone"))
    lines.sort(key=lambda line: line[0])
    favourites = [(shorts[n], section_of(CUSTOM_NAMES.get(n, n)), 0, 1, n) for n in FAVOURITES]
    current = (section_of(CUSTOM_NAMES[CURRENT]), 0, shorts[CURRENT])
    put_files(folder, image, env, {"romList.lch": lf.encode_list(lines),
                                   "VRAX.FAV": lf.encode_favourites(favourites, current)})
    return {name: path.hex() for name, path in shorts.items()}


# The groups of cards, all by default; QUORBEL_VFAT_CARDS=record,tidy (say)
# makes and checks only those while developing.
GROUPS = ("fat", "tidy", "record", "code_page")


def chosen(group):
    wanted = os.environ.get("QUORBEL_VFAT_CARDS")
    return not wanted or group in wanted.split(",")


def make(folder):
    before = {}
    plan = []
    images = []
    for number, (card, fat, mib, code_page, options) in enumerate(CARDS if chosen("fat") else []):
        before[card] = make_card(folder, card, fat, mib, code_page)
        images.append(image_of(folder, card))
        device = "vd" + chr(ord("a") + number)
        plan += [f"card {device} {card} {options}",
                 f"generate {card} 1",
                 f"check_card {device} {card} 1",
                 f'rename_image "{RENAMED[0]}" "{RENAMED[1]}"',
                 f'delete_image "{DELETED}"',
                 f"generate {card} 2",
                 f"check_card {device} {card} 2",
                 f"compare_reader {device} {card} shortname=mixed,utf8=1,codepage={code_page}"]
        if card == LOSSY_MOUNT[0]:
            plan += [f"card {device} {card}-lossy {LOSSY_MOUNT[1]}", f"preview {card}-lossy",
                     f"release_card {card}-lossy"]
    for group, module in (("tidy", tidy_card), ("record", record_card)):
        if chosen(group):
            plan += module.plan("vd" + chr(ord("a") + len(images)))
            images.append(module.make(folder))
    if chosen("code_page"):
        plan += code_page_cards.plan(chr(ord("a") + len(images)))
        images += code_page_cards.make(folder)
    with open(os.path.join(folder, "short-names.json"), "w") as f:
        json.dump(before, f, indent=1)
    with open(os.path.join(folder, "card-plan"), "w") as f:
        f.write("\n".join(plan) + "\n")
    print(" ".join(images))


class Failures:
    def __init__(self):
        self.messages = []

    def expect(self, ok, message):
        if not ok:
            self.messages.append(message)
        return ok


def read_from_card(image, env, name):
    """A file of the card's root, or None."""
    result = subprocess.run(["mtype", "-i", image, "::/" + name], env=env, capture_output=True)
    return result.stdout if result.returncode == 0 else None


def results_by_step(results_text):
    """The virtual machine's output: "@@ step label rc=N" lines, each followed
    by what the step printed."""
    steps, current = {}, None
    for line in results_text.splitlines():
        match = re.match(r"@@ (\S+ \S+(?: \d)?) rc=(\d+)$", line)
        if match:
            current = match.group(1)
            steps[current] = {"rc": int(match.group(2)), "out": []}
        elif current is not None:
            steps[current]["out"].append(line)
    return steps


def listed(lines):
    """path bytes -> (name, size) of every line; a ROM listed twice has the
    same name and size on both lines."""
    return {line["path"]: (line["name"], line["size_kib"]) for line in lines}


def expected_list(shorts, old_names):
    """What a run lists: each accepted image by its card path, under the name
    of the old list for that path, else its long name."""
    expected = {}
    for name, path in shorts.items():
        if name in REJECTED:
            continue
        size = (len(IMAGES.get(name, AB_AT_START)) + 1023) // 1024
        expected[path] = (old_names.get(path, name.split("/")[-1][:95]), size)
    return expected


def check_favourites(f, card, old, new_lines):
    """Each favourite whose ROM is listed kept, in order, pointing at its line."""
    by_place = {(line["section"], line["position"]): line for line in new_lines}
    paths = {line["path"] for line in new_lines}
    wanted = [entry["path"] for entry in old["entries"] if entry["path"] in paths]
    new = lf.decode_favourites(old["new"], raw_paths=True)
    f.expect([e["path"] for e in new["entries"]] == wanted,
             f"{card}: favourites {[e['path'] for e in new['entries']]}, expected {wanted}")
    for entry in new["entries"]:
        line = by_place.get((entry["section"], entry["position"]))
        f.expect(line is not None and line["path"] == entry["path"]
                 and line["name"][:68] == entry["name"],
                 f"{card}: favourite {entry['path']} points at {line}")
    if old["current"] is not None and old["current"][2] in paths:
        f.expect(new["current"] is not None and new["current"][2] == old["current"][2],
                 f"{card}: current ROM lost")
    else:
        f.expect(new["current"] is None, f"{card}: current ROM {new['current']} is gone from the list")


def check_card(folder, f, steps, card, code_page):
    image = image_of(folder, card)
    env = mtools_env(folder, code_page)
    with open(os.path.join(folder, "short-names.json")) as file:
        before = {n: bytes.fromhex(p) for n, p in json.load(file)[card].items()}
    for run in (1, 2):
        step = steps.get(f"run {card} {run}")
        if f.expect(step is not None, f"{card}: run {run} did not happen"):
            f.expect(step["rc"] == 0, f"{card}: run {run} exit code {step['rc']}: " + "\n".join(step["out"]))
        fsck = steps.get(f"fsck {card} {run}")
        f.expect(fsck is not None and fsck["rc"] == 0,
                 f"{card}: fsck.fat -n after run {run}: " + "\n".join(fsck["out"] if fsck else []))
    fsck = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
    f.expect(fsck.returncode == 0, f"{card}: fsck.fat -n on the host: {fsck.stdout}{fsck.stderr}")

    names_now = [RENAMED[1] if n == RENAMED[0] else n for n in IMAGES if n != DELETED]
    after = short_paths(image, env, names_now)
    f.expect(after.get(RENAMED[1]) is not None, f"{card}: the renamed image is not on the card")
    for name in names_now:
        if name in before:
            f.expect(after[name] == before[name], f"{card}: {name} changed its short name")

    # Run 1 made the list that run 2 then backed up; run 2's old list was run 1's.
    old_names = {path: CUSTOM_NAMES.get(n, n.split("/")[-1]) for n, path in before.items()}
    first = lf.decode_list(read_from_card(image, env, "romList.lch.bak") or b"", raw_paths=True)
    want_first = expected_list(before, old_names)
    f.expect(listed(first) == want_first, f"{card}: run 1 listed {listed(first)}\n  expected {want_first}")
    second = lf.decode_list(read_from_card(image, env, "romList.lch") or b"", raw_paths=True)
    first_names = {path: name for path, (name, _) in listed(first).items()}
    want_second = expected_list(after, first_names)
    f.expect(listed(second) == want_second, f"{card}: run 2 listed {listed(second)}\n  expected {want_second}")
    for lines, run in ((first, 1), (second, 2)):
        for line in lines:
            f.expect(line["path"] == line["path"].upper(), f"{card}: run {run} path not upper case")

    favourites = lf.decode_favourites(read_from_card(image, env, "VRAX.FAV.bak") or b"", raw_paths=True)
    favourites["new"] = read_from_card(image, env, "VRAX.FAV") or b""
    check_favourites(f, card, favourites, second)
    listing = subprocess.run(["mdir", "-b", "-i", image, "::/"], env=env, capture_output=True,
                             text=True).stdout
    f.expect(".TMP" not in listing.upper(), f"{card}: a temporary file is left: {listing}")
    return before, after


def check(folder):
    with open(os.path.join(folder, "results.txt"), errors="replace") as file:
        text = file.read()
    steps = results_by_step(text)
    f = Failures()
    f.expect("vm: script ended with 0" in text, "the virtual machine's script did not end normally")
    fat_cards = CARDS if chosen("fat") else []
    for card, _, _, code_page, _ in fat_cards:
        before, _ = check_card(folder, f, steps, card, code_page)
        if card == "fat16-desktop":
            f.expect(before["Café.rom"] == b"ROMS\\CAF\x90.ROM",
                     f"Café.rom is stored as {before['Café.rom']} (the card's code page is not 437?)")
    lossy = steps.get(f"preview {LOSSY_MOUNT[0]}-lossy")
    if fat_cards and f.expect(lossy is not None, "the preview on a lossy mount did not happen"):
        out = "\n".join(lossy["out"])
        log = json.loads(out)["log"] if out.startswith("{") else []
        f.expect(LOSSY_MESSAGE in [line["text"] for line in log],
                 "a lossy mount did not refuse Café.rom: " + out)
        report = json.loads(out) if out.startswith("{") else {}
        f.expect(report.get("removed_count") == 0 and report.get("unchecked_count", 0) >= 1,
                 "a lossy mount removed the line of Café.rom: " + out)
    for group, module in (("tidy", tidy_card), ("record", record_card),
                          ("code_page", code_page_cards)):
        if chosen(group):
            module.check(folder, f, steps)
    for card, *_ in fat_cards:
        reader = steps.get(f"reader {card}")
        if f.expect(reader is not None, f"{card}: the volume reader was not compared with the kernel"):
            out = "\n".join(reader["out"])
            f.expect(reader["rc"] == 0 and "[  PASSED  ]" in out and "SKIPPED" not in out,
                     f"{card}: the volume reader against the kernel:\n" + out)
    gtest = steps.get("gtest FatMount")
    if f.expect(gtest is not None, "the FAT-mount tests did not run"):
        out = "\n".join(gtest["out"])
        f.expect(gtest["rc"] == 0 and "[  PASSED  ]" in out and "SKIPPED" not in out,
                 "FatMount tests in the virtual machine:\n" + out)
    for message in f.messages:
        print("FAIL:", message)
    checked = len(fat_cards) + chosen("tidy") + chosen("record") + 3 * chosen("code_page")
    print(f"{checked} cards checked, {len(f.messages)} failures")
    return 1 if f.messages else 0


import tidy_card  # noqa: E402  (it builds on the helpers above)
import record_card  # noqa: E402
import code_page_cards  # noqa: E402

if __name__ == "__main__":
    command, folder = sys.argv[1], sys.argv[2]
    if command == "make":
        make(folder)
    else:
        sys.exit(check(folder))
