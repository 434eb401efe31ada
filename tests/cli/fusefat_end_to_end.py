"""quorbel-cli on a FAT image mounted through FUSE by fusefat, which shows the
long names only: the 8.3 names come from the image itself. The list's paths
are checked against the short names that mtools reads from the image, the
warning for a list file that fusefat gave another 8.3 name against what the
image holds, and the message of a user who may not read the image.
Needs root (to mount), /dev/fuse, fusefat, mtools and dosfstools."""

import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import launcher_files as lf  # noqa: E402
import scratch_tests  # noqa: E402

CLI = None  # a copy in SCRATCH, which every user may enter
SCRATCH = None
NOBODY = 65534

IMAGES = {
    "Super Mario Bros.rom": b"AB",    # ~1, ~2, ~3
    "Super Mario World.rom": b"AB",
    "Super Mario Kart.rom": b"AB",
    "game2.rom": b"AB",               # a short name in small letters (case flags)
    "GAME3.ROM": b"AB",               # a short name alone
    "Café.rom": b"AB",                # CAF and code page 437's 0x90
    "No Signature.rom": bytes(64),
    "Long Folder Name/Inner Game.rom": b"AB",
}


class Image:
    """A FAT16 image made by mkfs.fat and filled by mcopy, code page 437."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "card.img")
        rc = os.path.join(folder, "mtoolsrc")
        with open(rc, "w") as f:
            f.write("default_codepage=437\nmtools_skip_check=1\n")
        self.env = dict(os.environ, MTOOLSRC=rc, LC_ALL="C.UTF-8")
        with open(self.path, "wb") as f:
            f.truncate(8 * 1024 * 1024)
        subprocess.run(["mkfs.fat", "-F", "16", "--codepage=437", "-s", "1", self.path],
                       check=True, capture_output=True)
        tree = os.path.join(folder, "tree")
        for name, data in IMAGES.items():
            path = os.path.join(tree, "ROMS", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        self.mtools("mcopy", "-s", os.path.join(tree, "ROMS"), "::/")

    def break_chain(self, folder):
        """Points the folder's first cluster past the volume, in every FAT:
        the driver still shows that cluster's entries, the reader refuses
        the folder."""
        first = int(self.mtools("mshowfat", "::/" + folder).split(b"<")[1].split(b">")[0].split(b"-")[0])
        with open(self.path, "r+b") as f:
            boot = f.read(512)
            sector, reserved, fats = struct.unpack_from("<H", boot, 11)[0], *struct.unpack_from("<HB", boot, 14)
            fat_sectors = struct.unpack_from("<H", boot, 22)[0]
            for fat in range(fats):
                f.seek((reserved + fat * fat_sectors) * sector + first * 2)
                f.write(struct.pack("<H", 0xFF00))

    def mtools(self, *command):
        return subprocess.run([command[0], "-i", self.path, *command[1:]], env=self.env,
                              check=True, capture_output=True).stdout

    def short_path(self, long_path):
        """The stored 8.3 path, "\\" between the names, as mtools reads it."""
        return self.mtools("mshortname", "::/" + long_path).rstrip(b"\n")[3:].replace(b"/", b"\\")

    def read(self, name):
        return self.mtools("mtype", "::/" + name)


class Mount:
    """The image mounted by fusefat; options as given."""

    def __init__(self, image, point, *options):
        self.point = point
        os.makedirs(point, exist_ok=True)
        subprocess.run(["fusefat", "-o", ",".join(("rw+",) + options), image.path, point],
                       check=True, capture_output=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for _ in range(50):
            if subprocess.run(["fusermount", "-u", self.point], capture_output=True).returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("cannot unmount " + self.point)


def run_cli(program_dir, *args, user=None):
    command = [CLI, "--root", program_dir, "--json", *args]
    if user is not None:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + command
    result = subprocess.run(command, capture_output=True, env=dict(os.environ, LANG="C.UTF-8"))
    return result.returncode, json.loads(result.stdout), result.stderr.decode("utf-8", "replace")


class FuseFat(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=SCRATCH)
        os.chmod(self.dir, 0o755)
        self.image = Image(self.dir)
        self.point = os.path.join(self.dir, "card")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.dir])

    def expected_paths(self):
        return {self.image.short_path("ROMS/" + name): name.split("/")[-1]
                for name in IMAGES if name != "No Signature.rom"}

    def check_run(self, *mount_options):
        with Mount(self.image, self.point, *mount_options):
            code, report, err = run_cli(self.point)
        self.assertEqual(code, 0, err)
        self.assertEqual(report["rejected_count"], 1, report["log"])
        # The list's paths are the image's own 8.3 names.
        lines = lf.decode_list(self.image.read("romList.lch"), raw_paths=True)
        self.assertEqual({line["path"] for line in lines}, set(self.expected_paths()))
        self.assertIn(b"ROMS\\CAF\x90.ROM", {line["path"] for line in lines})
        # fusefat gives the list file it creates an 8.3 name of its own,
        # which the launcher cannot open: the run says so.
        listed = self.image.short_path("romList.lch").decode("ascii")
        self.assertNotEqual(listed, "ROMLIST.LCH")
        warnings = [line["text"] for line in report["log"] if line["kind"] == "warning"]
        self.assertEqual(warnings, [f"WARNING: romList.lch has the 8.3 name {listed}, not ROMLIST.LCH: "
                                    "the launcher cannot open it (write it where the card is mounted as "
                                    "vfat, or on Windows)"])
        self.assertEqual(report["warning_count"], 1)

    def test_image_found_through_the_driver(self):
        # The mount table names no image ("fusefat"): found through the driver.
        self.check_run()

    def test_image_named_by_the_mount_table(self):
        self.check_run("fsname=" + self.image.path)

    def test_lines_in_a_folder_the_reader_refuses_stay(self):
        # One cluster of 512 bytes holds ".", "..", SUB and 13 images; the
        # rest of the folder lies in the cluster that the broken chain loses.
        tree = os.path.join(self.dir, "broken")
        os.makedirs(os.path.join(tree, "SUB"))
        with open(os.path.join(tree, "SUB", "IN.ROM"), "wb") as f:
            f.write(b"AB")
        self.image.mtools("mmd", "::/ROMS/BROKEN")
        self.image.mtools("mcopy", os.path.join(tree, "SUB"), "::/ROMS/BROKEN/")
        for i in range(20):
            path = os.path.join(tree, f"G{i}.ROM")
            with open(path, "wb") as f:
                f.write(b"AB")
            self.image.mtools("mcopy", path, "::/ROMS/BROKEN/")
        broken = {f"ROMS\\BROKEN\\G{i}.ROM".encode() for i in range(20)} | {b"ROMS\\BROKEN\\SUB\\IN.ROM"}
        with Mount(self.image, self.point):
            code, _, err = run_cli(self.point)
        self.assertEqual(code, 0, err)
        before = lf.decode_list(self.image.read("romList.lch"), raw_paths=True)
        self.assertLessEqual(broken, {line["path"] for line in before})
        self.image.break_chain("ROMS/BROKEN")
        with Mount(self.image, self.point):
            code, report, err = run_cli(self.point)
        self.assertEqual(code, 0, err)
        texts = [line["text"] for line in report["log"]]
        self.assertIn("skipped folder whose 8.3 name cannot be read exactly: ROMS\\BROKEN\\SUB", texts)
        self.assertIn("rejected (8.3 name cannot be read exactly): ROMS\\BROKEN\\G0.ROM", texts)
        self.assertEqual(report["removed_count"], 0, texts)
        self.assertEqual(report["unchecked_count"], len(broken), texts)
        self.assertIn(f"kept as they are (not looked at): {len(broken)} lines where 8.3 names could not "
                      "be told", texts)
        self.assertEqual(lf.decode_list(self.image.read("romList.lch"), raw_paths=True), before)

    def test_a_user_who_may_not_read_the_image(self):
        os.chmod(self.image.path, 0o600)
        # The mount table names the image and the driver; or neither, and the
        # driver's process cannot be looked into by this user.
        named = ("fsname=" + self.image.path, "subtype=fusefat")
        for options, volume in ((named, self.image.path), ((), "fusefat")):
            with self.subTest(volume=volume), Mount(self.image, self.point, "allow_other", *options):
                code, report, err = run_cli(self.point, "--preview", user=NOBODY)
            message = (f"cannot read the 8.3 names from {volume}: Permission denied "
                       "(run again as root, for example with sudo)")
            self.assertEqual(report["log"][0]["text"], message)
            self.assertEqual(report["log"][0]["kind"], "volume_unreadable")
            self.assertIn("quorbel-cli: " + message, err)
            # No 8.3 name is guessed: the scan's folder cannot be entered.
            self.assertEqual(code, 1, report)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    args, rest = parser.parse_known_args()

    def prepare(scratch):
        global CLI, SCRATCH
        SCRATCH = scratch
        CLI = scratch_tests.copy_program(os.path.abspath(args.cli), scratch)

    scratch_tests.main("fusefat-", rest, prepare, everyone=True)


if __name__ == "__main__":
    main()
