"""quorbel-cli on a FAT image mounted through FUSE by fusefat, which shows the
long names only: the 8.3 names come from the image itself. The list's paths
are checked against the short names that mtools reads from the image, the
warning for a list file that fusefat gave another 8.3 name against what the
image holds, and the message of a user who may not read the image. The
image is the one that the process serving the mount holds: not another
mount's of the same relative name, not one that another user's process
names, not a file named by the mount table, and a server that stops
answering costs one bounded wait. Needs root (to mount), /dev/fuse,
fusefat, mtools and dosfstools."""

import argparse
import ctypes
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import launcher_files as lf  # noqa: E402
import scratch_tests  # noqa: E402

CLI = None  # a copy in SCRATCH, which every user may enter
SCRATCH = None
NOBODY = 65534
PIDFD_GETFD = 438  # pidfd_getfd, in the system call table that Linux shares across architectures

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


# Three long names alike: which gets ~1, ~2 and ~3 is the order they came in.
MARIOS = ["Super Mario Bros.rom", "Super Mario World.rom", "Super Mario Kart.rom"]


class Image:
    """A FAT16 image made by mkfs.fat and filled by mcopy, code page 437:
    the tree of IMAGES, or the images of `order` copied one by one into
    ROMS."""

    def __init__(self, folder, name="card.img", order=None, size_mib=8):
        self.path = os.path.join(folder, name)
        rc = os.path.join(folder, "mtoolsrc")
        with open(rc, "w") as f:
            f.write("default_codepage=437\nmtools_skip_check=1\n")
        self.env = dict(os.environ, MTOOLSRC=rc, LC_ALL="C.UTF-8")
        with open(self.path, "wb") as f:
            f.truncate(size_mib * 1024 * 1024)
        subprocess.run(["mkfs.fat", "-F", "16", "--codepage=437", "-s", str(size_mib // 8), self.path],
                       check=True, capture_output=True)
        tree = os.path.join(folder, "tree-" + name)
        for image in IMAGES if order is None else order:
            path = os.path.join(tree, "ROMS", image)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(IMAGES[image])
        if order is None:
            self.mtools("mcopy", "-s", os.path.join(tree, "ROMS"), "::/")
        else:
            self.mtools("mmd", "::/ROMS")
            for image in order:
                self.mtools("mcopy", os.path.join(tree, "ROMS", image), "::/ROMS/")

    def short_paths(self, names):
        """Each image's display name (its file name) and 8.3 path."""
        return {name: self.short_path("ROMS/" + name) for name in names}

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
    """The image mounted by fusefat; options as given. From the folder cwd
    when given, with the image and the mount point named relative to it."""

    def __init__(self, image, point, *options, cwd=None, user=None):
        self.point = point
        self.user = user
        os.makedirs(point, exist_ok=True)
        names = [image.path, point] if cwd is None else [os.path.relpath(p, cwd) for p in (image.path, point)]
        subprocess.run(as_user(user, ["fusefat", "-o", ",".join(("rw+",) + options), *names]),
                       check=True, capture_output=True, cwd=cwd)
        self.server = server_of(image.path)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for _ in range(50):
            if subprocess.run(as_user(self.user, ["fusermount", "-u", self.point]),
                              capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError("cannot unmount " + self.point)
        # The server writes the image as it ends: a test that changes or
        # reads the image waits for it.
        for _ in range(300):
            if has_ended(self.server):
                return
            time.sleep(0.1)
        raise RuntimeError(f"fusefat {self.server} still serves " + self.point)


def has_ended(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def server_of(image):
    """The fusefat process that holds the image open."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if not f.read().startswith(b"fusefat\0"):
                    continue
            if any(os.readlink(f"/proc/{pid}/fd/{fd}") == image for fd in os.listdir(f"/proc/{pid}/fd")):
                return int(pid)
        except OSError:
            continue
    raise RuntimeError("no fusefat process holds " + image)


def as_user(user, command):
    if user is None:
        return command
    return ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + command


def run_cli(program_dir, *args, user=None, cwd=None, timeout=120):
    command = as_user(user, [CLI, "--root", program_dir, "--json", *args])
    result = subprocess.run(command, capture_output=True, env=dict(os.environ, LANG="C.UTF-8"), cwd=cwd,
                            timeout=timeout)
    return result.returncode, json.loads(result.stdout), result.stderr.decode("utf-8", "replace")


def list_paths(image):
    """Each line's display name and 8.3 path."""
    return {line["name"]: line["path"] for line in lf.decode_list(image.read("romList.lch"), raw_paths=True)}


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

    def test_a_mount_inside_the_card_gives_the_names_of_its_volume(self):
        # The program folder lies on this machine's own file system, which
        # keeps no 8.3 names; the folder the image is mounted on is asked of
        # its own.
        host = os.path.join(self.dir, "host")
        with Mount(self.image, os.path.join(host, "SD")):
            code, report, err = run_cli(host, os.path.join(host, "SD", "ROMS"))
        self.assertEqual(code, 0, err)
        self.assertEqual(report["rejected_count"], 1, report["log"])
        with open(os.path.join(host, "romList.lch"), "rb") as f:
            lines = lf.decode_list(f.read(), raw_paths=True)
        self.assertEqual({line["path"] for line in lines},
                         {b"SD\\" + path for path in self.expected_paths()})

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


class WhichImage(unittest.TestCase):
    """The image is the one that the mount's own server holds, however the
    mounts are named and whatever other processes say."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=SCRATCH)
        os.chmod(self.dir, 0o755)

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.dir])

    def folder(self, name):
        path = os.path.join(self.dir, name)
        os.makedirs(path, exist_ok=True)
        return path

    def test_two_mounts_of_the_same_relative_name(self):
        # cd X && fusefat one.img card; cd Y && fusefat two.img card: the
        # same words, two mounts, two images whose 8.3 names differ.
        x, y = self.folder("X"), self.folder("Y")
        one = Image(x, "one.img", MARIOS)
        two = Image(y, "two.img", list(reversed(MARIOS)))
        self.assertNotEqual(one.short_paths(MARIOS), two.short_paths(MARIOS))
        with Mount(one, os.path.join(x, "card"), cwd=x), Mount(two, os.path.join(y, "card"), cwd=y):
            code, report, err = run_cli(os.path.join(y, "card"))
        self.assertEqual(code, 0, err)
        self.assertEqual(list_paths(two), two.short_paths(MARIOS))

    def test_a_process_of_another_user_that_looks_like_a_server(self):
        # Another user's process holds a deleted file open, so that its link
        # reads "D/x (deleted)"; beside it the user planted a link of that
        # name to an image that only root may read, and the process's
        # arguments name that link and the mount point, as a server's would.
        # It starts before the real server.
        secret = Image(self.folder("secret"), "secret.img", list(reversed(MARIOS)))
        os.chmod(os.path.dirname(secret.path), 0o700)
        card = Image(self.folder("card-image"), "card.img", MARIOS)
        decoy_folder = self.folder("decoy")
        os.chown(decoy_folder, NOBODY, NOBODY)
        point = os.path.join(self.dir, "card")
        held = os.path.join(decoy_folder, "x")
        script = ('exec 3>"$1" && rm -- "$1" && ln -s -- "$2" "$1 (deleted)" && '
                  'exec -a fusefat bash -c "sleep 600; :" decoy "$1 (deleted)" "$3"')
        decoy = subprocess.Popen(as_user(NOBODY, ["bash", "-c", script, "decoy", held, secret.path, point]),
                                 start_new_session=True)
        try:
            for _ in range(100):
                with open(f"/proc/{decoy.pid}/cmdline", "rb") as f:
                    if os.path.islink(held + " (deleted)") and b"sleep 600" in f.read():
                        break
                time.sleep(0.05)
            with Mount(card, point):
                code, report, err = run_cli(point)
        finally:
            os.killpg(decoy.pid, signal.SIGKILL)
            decoy.wait()
        self.assertEqual(code, 0, err)
        self.assertEqual(list_paths(card), card.short_paths(MARIOS))
        self.assertNotEqual(list_paths(card), secret.short_paths(MARIOS))

    def test_a_connection_that_two_processes_hold(self):
        # This process takes a copy of the server's /dev/fuse descriptor
        # (pidfd_getfd): which of the two serves the mount cannot be told.
        card = Image(self.folder("img"), "card.img", MARIOS)
        point = self.folder("card")
        with Mount(card, point) as mount:
            fuse_fd = next(int(fd) for fd in os.listdir(f"/proc/{mount.server}/fd")
                           if os.readlink(f"/proc/{mount.server}/fd/{fd}") == "/dev/fuse")
            pidfd = os.pidfd_open(mount.server)
            libc = ctypes.CDLL(None, use_errno=True)
            copy = libc.syscall(PIDFD_GETFD, pidfd, fuse_fd, 0)
            self.assertGreaterEqual(copy, 0, os.strerror(ctypes.get_errno()))
            try:
                code, report, err = run_cli(point)
                listed = os.listdir(point)
            finally:
                os.close(copy)
                os.close(pidfd)
        message = "cannot read the 8.3 names from fusefat: more than one process serves the mount"
        self.assertEqual(report["log"][0]["text"], message)
        self.assertIn("quorbel-cli: " + message, err)
        self.assertEqual(code, 1, report)
        self.assertNotIn("romList.lch", listed)

    def test_a_mount_of_the_user_who_runs(self):
        # Its server is that user's process, which the user may look into.
        card = Image(self.folder("img"), "card.img", MARIOS)
        point = self.folder("card")
        for path in (card.path, point):
            os.chown(path, NOBODY, NOBODY)
        with Mount(card, point, user=NOBODY):
            code, report, err = run_cli(point, user=NOBODY)
        self.assertEqual(code, 0, err)
        self.assertEqual(list_paths(card), card.short_paths(MARIOS))

    def test_the_mount_table_source_is_never_opened(self):
        # fsname= names whatever its mounter likes.
        card = Image(self.folder("img"), "card.img", MARIOS)
        point = os.path.join(self.dir, "card")
        with Mount(card, point, "fsname=/dev/zero"):
            code, report, err = run_cli(point)
        self.assertEqual(code, 0, err)
        self.assertEqual(list_paths(card), card.short_paths(MARIOS))

    def test_the_mount_table_word_is_no_file_of_the_run_folder(self):
        # Without fsname= the table's word is "fusefat": a file of that name
        # in the run's folder is no image of the mount's. With the server's
        # image gone from its folder, no image can be told for certain.
        card = Image(self.folder("img"), "card.img", MARIOS)
        point = os.path.join(self.dir, "card")
        run_folder = self.folder("run")
        planted = Image(run_folder, "fusefat", list(reversed(MARIOS)))
        self.assertTrue(os.path.exists(planted.path))
        with Mount(card, point):
            os.rename(card.path, card.path + ".moved")
            code, report, err = run_cli(point, cwd=run_folder)
            listed = os.listdir(point)
        os.rename(card.path + ".moved", card.path)
        self.assertNotEqual(code, 0, report)
        message = ("cannot read the 8.3 names from fusefat: "
                   "the process that serves the mount holds no one image its arguments name")
        self.assertEqual(report["log"][0]["text"], message)
        self.assertIn("quorbel-cli: " + message, err)
        self.assertEqual(code, 1, report)
        self.assertNotIn("romList.lch", listed)

    def test_a_server_that_stops_answering(self):
        # The image lies on another fusefat mount, whose server then stops:
        # the card's own server answers from what the system holds in
        # memory, but opening the image waits for an answer that never comes.
        outer = Image(self.folder("outer"), "outer.img", [], size_mib=32)
        inner = Image(self.folder("inner"), "inner.img", MARIOS)
        outer.mtools("mcopy", inner.path, "::/INNER.IMG")
        outer_point = os.path.join(self.dir, "outer-mount")
        point = os.path.join(self.dir, "card")
        with Mount(outer, outer_point) as held:
            nested = types.SimpleNamespace(path=os.path.join(outer_point, "INNER.IMG"))
            with Mount(nested, point):
                with open(nested.path, "rb") as f:
                    f.read()  # in memory, for the card's own server
                os.kill(held.server, signal.SIGSTOP)
                try:
                    time.sleep(1.5)  # past the attributes' time in the cache
                    started = time.monotonic()
                    code, report, err = run_cli(point, timeout=60)
                    took = time.monotonic() - started
                finally:
                    os.kill(held.server, signal.SIGCONT)
                listed = os.listdir(point)
        self.assertLess(took, 10, "one wait of 5 seconds, not one for each folder")
        message = f"cannot read the 8.3 names from {nested.path}: no answer within 5 seconds"
        self.assertEqual(report["log"][0]["text"], message)
        self.assertIn("quorbel-cli: " + message, err)
        self.assertEqual(code, 1, report)
        self.assertNotIn("romList.lch", listed)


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
