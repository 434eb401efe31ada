"""The cards of other code pages and file systems in the vfat test:

- a FAT16 card written in code page 866 (by mtools, as a Russian Windows
  writes its 8.3 names), and one written in code page 932 by the virtual
  machine's own vfat (mtools cannot write double-byte names); each mounted
  with the desktop's default (code page 437) and with its own code page, one
  run under each: every image is listed under the bytes that its directory
  entry stores, which the test reads from the image itself; the 866 card also
  in a preview with its own code page and shortname=lower, which shows a
  Cyrillic 8.3 name in small letters, so that its stored case cannot be told:
  each such image is rejected, and the log names it as its long name reads,
  its line kept; and in a preview with its own code page while the C
  library's code-page modules are hidden, which says once that code page 866
  cannot be converted, and keeps the lines of the names it could not read;
- an exFAT card, which keeps no 8.3 names, with a list made on a FAT card:
  the run says why its long-named image has no name, writes nothing and
  exits with 6, the old list intact."""

import json
import os
import struct
import subprocess

import cards
import launcher_files as lf

DESKTOP = cards.DESKTOP
ROM = lf.rom_image(2)

CP866 = "fat16-cp866"
CP866_IMAGES = ["Бой.rom", "Танки.rom", "Тетрис.rom", "Змей Горыныч.rom", "Ёжик в тумане.rom", "GAME.ROM"]
CP932 = "fat16-cp932"
CP932_IMAGES = ["ぼくらの.rom", "ツインビー.rom", "グラディウス.rom", "ゼルダ 2.rom", "GAME.ROM"]
# card, code page it is written in, its images, who writes them
CODE_PAGE_CARDS = [(CP866, 866, CP866_IMAGES), (CP932, 932, CP932_IMAGES)]

# A Cyrillic letter of an 8.3 name is one byte of code page 866: shown in
# small letters, its stored case cannot be told.
CP866_LOWER = "codepage=866,utf8=1,shortname=lower"
INEXACT = "rejected (8.3 name cannot be read exactly): "
KEPT_UNTOLD = "kept as they are (not looked at): {} lines where 8.3 names could not be told"
NO_CONVERTER = ("8.3 names beyond ASCII cannot be read exactly: the C library has no converter for code page 866 "
                "(Invalid argument)")

EXFAT = "exfat"
EXFAT_OLD_LIST = lf.encode_list([(1, 1, "ROMS\\MYGAME~1.ROM", "A name typed by hand"),
                                 (7, 1, "ROMS\\GALAGA.ROM", "Galaga")])
EXFAT_MESSAGE = ("no 8.3 names on this file system (exfat): 1 image left without one; the launcher "
                 "needs a card formatted FAT16 or FAT32")


def image_of(folder, card):
    return os.path.join(folder, card + ".img")


def make(folder):
    """The images (in device order) and files the virtual machine needs."""
    made = []
    for card, code_page, names in CODE_PAGE_CARDS:
        image = image_of(folder, card)
        cards.new_image(image, 16, 32, 866 if code_page == 866 else 437)
        if code_page == 866:
            cards.copy_images(image, cards.mtools_env(folder, 866), {n: ROM for n in names})
        made.append(image)
    image = image_of(folder, EXFAT)
    with open(image, "wb") as f:
        f.truncate(16 * 1024 * 1024)
    subprocess.run(["mkfs.exfat", image], check=True, capture_output=True)
    made.append(image)
    with open(os.path.join(folder, "exfat-list"), "wb") as f:
        f.write(EXFAT_OLD_LIST)
    return made


def plan(first_device):
    """The plan's lines for the cards, the first on vd + first_device."""
    lines = []
    for number, (card, code_page, names) in enumerate(CODE_PAGE_CARDS):
        device = "vd" + chr(ord(first_device) + number)
        own = f"codepage={code_page},utf8=1,shortname=mixed"
        if code_page == 932:
            # Written by the kernel, as a Japanese Windows would.
            lines += [f"mount -t vfat -o {own} /dev/{device} /mnt", "mkdir /mnt/ROMS"]
            lines += [f"printf AB > '/mnt/ROMS/{n}'" for n in names]
            lines += ["umount /mnt"]
        lines += [f"card {device} {card}-desktop {DESKTOP}", f"generate {card} 1",
                  f"card {device} {card}-own {own}", f"generate {card} 2"]
        if code_page == 866:
            lines += [f"card {device} {card}-lower {CP866_LOWER}", f"preview {card}-lower",
                      f"card {device} {card}-noconv {own}", f"preview_without_code_pages {card}-noconv"]
        lines += [f"release_card {card}"]
    device = "vd" + chr(ord(first_device) + len(CODE_PAGE_CARDS))
    lines += [f"mount -t exfat /dev/{device} /mnt > /tmp/step.out 2>&1", 'step "mount exfat" $?',
              "mkdir /mnt/ROMS", "printf AB > /mnt/ROMS/GALAGA.ROM", "printf AB > '/mnt/ROMS/My Game.rom'",
              "cp /bin/exfat-list /mnt/romList.lch",
              "generate exfat 1",
              "cmp /bin/exfat-list /mnt/romList.lch > /tmp/step.out 2>&1", 'step "intact exfat" $?',
              "ls -a /mnt > /tmp/step.out 2>&1", 'step "files exfat" $?',
              "umount /mnt"]
    return lines


class Fat16:
    """A FAT16 image read straight from its sectors: the stored 8.3 names of a
    folder's entries, beside their long names."""

    def __init__(self, image):
        with open(image, "rb") as f:
            self.data = f.read()
        (self.sector, self.per_cluster, reserved, fats, root_entries, _, _,
         fat_sectors) = struct.unpack_from("<HBHBHHBH", self.data, 11)
        self.fat = reserved * self.sector
        self.root = self.fat + fats * fat_sectors * self.sector
        self.root_size = root_entries * 32
        self.first_data = self.root + self.root_size

    def chain(self, cluster):
        size = self.per_cluster * self.sector
        out = b""
        while 2 <= cluster < 0xFFF8:
            start = self.first_data + (cluster - 2) * size
            out += self.data[start:start + size]
            (cluster,) = struct.unpack_from("<H", self.data, self.fat + 2 * cluster)
        return out

    @staticmethod
    def entries(folder):
        """(long name, stored 8.3 name as bytes, first cluster, is folder) of
        each entry; long-name entries (attribute 0x0F) give the long name of
        the entry after them, 0xE5 marks a deleted one, 0x00 the end."""
        found, parts = [], {}
        for at in range(0, len(folder), 32):
            entry = folder[at:at + 32]
            if entry[0] == 0:
                break
            if entry[0] == 0xE5:
                parts = {}
                continue
            if entry[11] == 0x0F:
                text = entry[1:11] + entry[14:26] + entry[28:32]
                parts[entry[0] & 0x1F] = text.decode("utf-16-le")
                continue
            stored = bytearray(entry[0:11])
            if stored[0] == 0x05:  # stands for 0xE5, a lead byte of code page 932
                stored[0] = 0xE5
            base, ext = bytes(stored[:8]).rstrip(b" "), bytes(stored[8:11]).rstrip(b" ")
            short = base + (b"." + ext if ext else b"")
            long_name = "".join(parts[k] for k in sorted(parts)).split("\x00")[0] if parts else short.decode("latin-1")
            (cluster,) = struct.unpack_from("<H", entry, 26)
            found.append((long_name, short, cluster, bool(entry[11] & 0x10)))
            parts = {}
        return found

    def folder(self, name):
        root = self.data[self.root:self.root + self.root_size]
        for long_name, short, cluster, is_folder in self.entries(root):
            if is_folder and short == name:
                return self.entries(self.chain(cluster))
        return []


def run_log(step):
    """The run's JSON object, after what it said on standard error."""
    lines = step["out"] if step else []
    starts = [i for i, line in enumerate(lines) if line.startswith("{")]
    return json.loads("\n".join(lines[starts[0]:])) if starts else None


def check_lines_kept(f, report, count, what):
    """The lines of the images whose 8.3 names could not be read stay."""
    f.expect(report["removed_count"] == 0 and report["unchecked_count"] == count
             and KEPT_UNTOLD.format(count) in [l["text"] for l in report["log"]],
             f"{what}: lines removed {report['removed_count']}, kept {report['unchecked_count']}: {report['log']}")


def check(folder, f, steps):
    for card, code_page, names in CODE_PAGE_CARDS:
        image = image_of(folder, card)
        stored = {n: s for n, s, _, d in Fat16(image).folder(b"ROMS") if not d}
        f.expect(sorted(stored) == sorted(names), f"{card}: the image holds {sorted(stored)}")
        want = {b"ROMS\\" + s for s in stored.values()}
        non_ascii = [s for s in stored.values() if max(s) >= 0x80]
        f.expect(len(non_ascii) == len(names) - 1, f"{card}: stored 8.3 names {list(stored.values())}")
        env = cards.mtools_env(folder, 437)
        for run, listed_in in ((1, "romList.lch.bak"), (2, "romList.lch")):
            report = run_log(steps.get(f"run {card} {run}"))
            mount = "the desktop default" if run == 1 else f"codepage={code_page}"
            if not f.expect(report is not None and report["exit_code"] == 0,
                            f"{card} under {mount}: {steps.get(f'run {card} {run}')}"):
                continue
            f.expect(report["rejected_count"] == 0 and not [l for l in report["log"] if l["kind"] == "rejected"],
                     f"{card} under {mount}: rejected {report['log']}")
            lines = lf.decode_list(cards.read_from_card(image, env, listed_in) or b"", raw_paths=True)
            got = {line["path"] for line in lines}
            f.expect(got == want, f"{card} under {mount}: listed {sorted(got)}\n  stored {sorted(want)}")

    report = run_log(steps.get(f"preview {CP866}-lower"))
    if f.expect(report is not None, f"{CP866} under {CP866_LOWER}: no preview {steps.get(f'preview {CP866}-lower')}"):
        rejected = sorted((l["path"], l["text"]) for l in report["log"] if l["kind"] == "rejected")
        non_ascii = sorted(n for n in CP866_IMAGES if not n.isascii())
        # The folder, an 8.3 name alone, is shown in small letters too.
        f.expect(rejected == [("roms\\" + n, INEXACT + "roms\\" + n) for n in non_ascii],
                 f"{CP866} under {CP866_LOWER}: rejected {rejected}")
        f.expect(report["exit_code"] == 0 and report["roms_found"] == 1,
                 f"{CP866} under {CP866_LOWER}: {report}")
        check_lines_kept(f, report, len(non_ascii), f"{CP866} under {CP866_LOWER}")

    step = steps.get(f"preview {CP866}-noconv")
    report = run_log(step)
    if f.expect(report is not None, f"{CP866} without code pages: no preview {step}"):
        texts = [l["text"] for l in report["log"]]
        f.expect(texts.count(NO_CONVERTER) == 1 and step["out"].count("quorbel-cli: " + NO_CONVERTER) == 1,
                 f"{CP866} without code pages: said {step['out']}")
        f.expect(report["exit_code"] == 0 and report["roms_found"] == 1,
                 f"{CP866} without code pages: {report}")
        check_lines_kept(f, report, len(CP866_IMAGES) - 1, f"{CP866} without code pages")

    report = run_log(steps.get("run exfat 1"))
    if f.expect(report is not None, f"exfat: no run: {steps.get('run exfat 1')} {steps.get('mount exfat')}"):
        f.expect(report["exit_code"] == 6 and report["list_written"] == 0, f"exfat: {report}")
        said = [l for l in report["log"] if l["kind"] == "no_short_names"]
        f.expect([l["text"] for l in said] == [EXFAT_MESSAGE] and said[0]["reason"] == "exfat",
                 f"exfat: the file system said {said}")
        f.expect((report["error"] or "").startswith("nothing written: 1 image has no 8.3 name"),
                 f"exfat: error {report['error']}")
    intact = steps.get("intact exfat")
    f.expect(intact is not None and intact["rc"] == 0, f"exfat: the old list changed: {intact}")
    files = steps.get("files exfat")
    f.expect(files is not None and sorted(files["out"]) == sorted([".", "..", "ROMS", "romList.lch"]),
             f"exfat: the card holds {files}")
