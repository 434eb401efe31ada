"""The two packages that scripts/release.sh makes, used as a user would: the
Debian package looked at with dpkg-deb and lintian and unpacked, the ZIP
unzipped into a fresh folder and its programs run under Wine. Run it under
xvfb-run: the window program needs a display even for "/go".

    packages_test.py --version X.Y.Z quorbel_X.Y.Z_amd64.deb quorbel-X.Y.Z-win64.zip
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import demo_card  # noqa: E402
import pe_resources  # noqa: E402
import scratch_tests  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
WINE_RUN = os.path.join(SOURCE, "scripts", "wine-run")
ARGS = None
SCRATCH = None
IN_DEB = [
    "./usr/bin/quorbel-cli",
    "./usr/share/man/man1/quorbel-cli.1.gz",
    "./usr/share/bash-completion/completions/quorbel-cli",
    "./usr/share/doc/quorbel/README.md",
    "./usr/share/doc/quorbel/LICENSE",
    "./usr/share/doc/quorbel/copyright",
    "./usr/share/doc/quorbel/changelog.gz",
]
IN_ZIP = ["LICENSE", "README.txt", "quorbel-cli.exe", "quorbel.exe"]


def run(command, timeout=120, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=timeout, **kwargs)


def fresh_folder(prefix):
    return tempfile.mkdtemp(prefix=prefix, dir=SCRATCH)


def wine(*command, cwd=None):
    return run([WINE_RUN, *command], cwd=cwd, timeout=300)


def wineserver(option):
    run(["wineserver", option], env=dict(os.environ, WINEPREFIX=os.environ["QUORBEL_WINEPREFIX"]),
        timeout=300)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.unpacked = fresh_folder("deb-")
        result = run(["dpkg-deb", "-x", ARGS.deb, cls.unpacked])
        assert result.returncode == 0, result.stderr
        cls.program = os.path.join(cls.unpacked, "usr", "bin", "quorbel-cli")

    def field(self, name):
        return run(["dpkg-deb", "-f", ARGS.deb, name], text=True).stdout.strip()

    def test_name_holds_version_and_architecture(self):
        architecture = run(["dpkg", "--print-architecture"], text=True).stdout.strip()
        self.assertEqual(os.path.basename(ARGS.deb), f"quorbel_{ARGS.version}_{architecture}.deb")

    def test_control_fields(self):
        for name, expected in (("Package", "quorbel"), ("Version", ARGS.version),
                               ("Section", "utils"), ("Priority", "optional")):
            with self.subTest(name):
                self.assertEqual(self.field(name), expected)
        info = run(["dpkg-deb", "--info", ARGS.deb], text=True).stdout
        self.assertIn("VRAX launcher", info)
        # Its completion does nothing without bash-completion.
        self.assertEqual(self.field("Recommends"), "bash-completion")

    def test_depends_on_the_package_of_every_library_it_links(self):
        depends = {re.split(r"[ (]", d.strip())[0] for d in self.field("Depends").split(",")}
        libraries = re.findall(r"=> (/\S+)", run(["ldd", self.program], text=True).stdout)
        self.assertNotEqual(libraries, [])
        for library in libraries:
            owners = set()
            # On a merged /usr, dpkg knows the file under one of the two names.
            for path in {library, re.sub(r"^/usr/", "/", library), "/usr" + library}:
                found = run(["dpkg", "-S", path], text=True)
                if found.returncode == 0:
                    owners.update(o.split(":")[0] for o in found.stdout.split(": ")[0].split(", "))
            with self.subTest(library):
                self.assertTrue(owners & depends, f"{library} ({owners}) not in {depends}")

    def test_contents(self):
        listed = run(["dpkg-deb", "--contents", ARGS.deb], text=True).stdout
        paths = [line.split()[-1] for line in listed.splitlines()]
        for path in IN_DEB:
            with self.subTest(path):
                self.assertIn(path, paths)
        for line in listed.splitlines():
            self.assertIn("root/root", line)

    def test_unpacked_program_builds_a_card_list(self):
        first = run([self.program, "--version"], text=True).stdout.splitlines()[0]
        self.assertEqual(first, f"quorbel-cli (Quorbel) {ARGS.version}")
        card = fresh_folder("deb-card-")
        demo_card.make(card)
        result = run([self.program, "--root", card, "--force"], text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(demo_card.run_problems(card), [])

    def test_man_page_names_the_version(self):
        page = os.path.join(self.unpacked, "usr", "share", "man", "man1", "quorbel-cli.1.gz")
        text = run(["zcat", page], text=True).stdout
        self.assertRegex(text, re.compile(
            rf'^\.TH QUORBEL-CLI "1" "[^"]*" "Quorbel {re.escape(ARGS.version)}"', re.M))

    def test_lintian_gives_no_error(self):
        result = run(["lintian", ARGS.deb], text=True, timeout=300)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wineserver("-w")  # a server left over has no display

    @classmethod
    def tearDownClass(cls):
        wineserver("-k")
        wineserver("-w")

    def unzipped(self):
        folder = fresh_folder("zip-")
        with zipfile.ZipFile(ARGS.zip) as archive:
            archive.extractall(folder)
        return folder

    def test_name_holds_version(self):
        self.assertEqual(os.path.basename(ARGS.zip), f"quorbel-{ARGS.version}-win64.zip")

    def test_holds_the_programs_and_the_documents_side_by_side(self):
        with zipfile.ZipFile(ARGS.zip) as archive:
            self.assertEqual(sorted(archive.namelist()), IN_ZIP)
            readme = archive.read("README.txt")
            licence = archive.read("LICENSE")
        # Both for Notepad: CR LF, and no LF alone.
        for name, data in (("README.txt", readme), ("LICENSE", licence)):
            with self.subTest(name):
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
                self.assertGreater(data.count(b"\r\n"), 10)
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
            self.assertEqual(licence, f.read().replace(b"\n", b"\r\n"))

    def test_readme_is_the_users(self):
        with zipfile.ZipFile(ARGS.zip) as archive:
            readme = archive.read("README.txt").decode("ascii")
        self.assertTrue(readme.startswith(f"Quorbel {ARGS.version} for Windows\r\n"), readme[:80])
        # What the programs do, where they go, their options, the log, the CSV,
        # names and DAT files in the window.
        for part in ("quorbel.exe", "quorbel-cli.exe", "card's root folder", "--root DIR",
                     "--no-subfolders", "--preview", "--force", "/go", "quorbel_gui.log",
                     "names export", "names import", ".bak", "Names...", "Names from DAT files",
                     "/dat FILE", "quorbel_dat_files.txt"):
            with self.subTest(part):
                self.assertIn(part, readme)
        # Not the developers' README: nothing of building, fuzzing or VMs.
        for part in ("cmake", "CMake", "fuzz", "QEMU", "scripts/", "preset"):
            with self.subTest(absent=part):
                self.assertNotIn(part, readme)

    def test_version_blocks(self):
        folder = self.unzipped()
        for exe, has_manifest in (("quorbel.exe", True), ("quorbel-cli.exe", False)):
            with self.subTest(exe):
                self.assertEqual(pe_resources.version_problems(
                    os.path.join(folder, exe), ARGS.version, has_manifest), [])

    def test_programs_run_under_wine_from_the_unzipped_folder(self):
        folder = self.unzipped()
        demo_card.make(folder)
        version = wine(os.path.join(folder, "quorbel-cli.exe"), "--version", cwd=folder)
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertEqual(version.stdout.decode().splitlines()[0],
                         f"quorbel-cli (Quorbel) {ARGS.version}")
        preview = wine(os.path.join(folder, "quorbel-cli.exe"), "--preview", cwd=folder)
        self.assertEqual(preview.returncode, 0, preview.stderr)
        self.assertIn(b"Preview - nothing written.", preview.stdout)
        # The window program, copied into the card's root, writes the list there.
        go = wine(os.path.join(folder, "quorbel.exe"), "/go", cwd=folder)
        self.assertEqual(go.returncode, 0, go.stderr)
        self.assertEqual(demo_card.run_problems(folder), [])
        self.assertTrue(os.path.isfile(os.path.join(folder, "quorbel_gui.log")))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", required=True, help="the project's version, from the build")
    parser.add_argument("deb")
    parser.add_argument("zip")
    ARGS, rest = parser.parse_known_args()
    ARGS.deb, ARGS.zip = os.path.abspath(ARGS.deb), os.path.abspath(ARGS.zip)
    os.environ.setdefault("QUORBEL_WINEPREFIX", os.path.join(os.path.dirname(ARGS.zip), "wineprefix"))
    os.makedirs(os.environ["QUORBEL_WINEPREFIX"], exist_ok=True)

    def keep(scratch):
        global SCRATCH
        SCRATCH = scratch

    scratch_tests.main("quorbel-packages-", rest, keep)


if __name__ == "__main__":
    main()
