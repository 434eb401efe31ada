#!/usr/bin/env python3
"""The real quorbel.exe under Wine, on a real X display (run under xvfb-run).

Every scenario copies the program into a fresh program folder with real ROM
images, runs it the way a user would (the "/go" switch, or the window clicked
with xdotool) and looks at what it left: exit code, romList.lch, the saved log,
the controls as ui_probe.exe reads them from outside.
"""

import argparse
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

WINE_TIMEOUT = 120  # seconds for one program run, prefix start-up included

# The ROM set of every scenario: name -> (size in bytes, offset of "AB" or None).
ROMS = {
    "game.rom": (16384, 0),
    "My Game.rom": (8192, 0),
    "Sub/zork.rom": (40960, 16384),
    "plain.rom": (4096, None),  # no signature: rejected
}
ROM_COUNT = 3
REJECTED = 1
# The longest folder text that the window takes.
FOLDER_TEXT_LIMIT = 519
# Reject lines of about 50 characters: past the 32,767 characters where an
# edit box stops by default, and past 8,192 units many times over.
LONG_LOG_REJECTS = 800
NO_SIGNATURE = "rejected (no AB signature): "

# Window styles, as the window program creates its controls.
WS_CHILD, WS_VISIBLE, WS_BORDER = 0x40000000, 0x10000000, 0x00800000
WS_VSCROLL, WS_TABSTOP = 0x00200000, 0x00010000
ES_MULTILINE, ES_AUTOVSCROLL, ES_AUTOHSCROLL, ES_READONLY = 0x4, 0x40, 0x80, 0x800
BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX = 0x0, 0x1, 0x3

ENGLISH = {
    "title": "Quorbel - build romList.lch",
    "label": "&Folder to scan (inside the folder of this program):",
    "browse": "&Browse...",
    "options": [
        "Include &sub-folders",
        "&Check the 'AB' ROM signature",
        "List each ROM under its 8.3 &initial too (like Vessort)",
        "&Update the existing romList.lch (keep names, drop missing ROMs)",
        "Update VRAX.FAV (fa&vourites)",
        "&Preview only (write nothing)",
    ],
    "tidy": "&Tidy the names of new ROMs",
    "dat_label": "&DAT files:",
    "remember": "&Remember",
    "dat_browse": "Bro&wse...",
    "dat_clear": "Cl&ear",
    "generate": "&Generate romList.lch",
    "log_label": "&Log:",
    "names": "&Names...",
    "ready": "Ready.",
    "outside": "The folder must be inside the folder of this program "
               "(the romList paths are relative to it).",
    "preview_done": "Preview - nothing written.",
    "written": "romList.lch written.",
    "error": "Error",
    "browse_title": "Choose the folder to scan",
    "too_long": "The folder path is too long: the folder to scan may take at most 519 characters, "
                "the folder of this program at most 1023 bytes in UTF-8, and the folder to scan at "
                "most 511 bytes below it.",
    "kept": "Nothing written: romList.lch stays as it was.",
}
# The summary lines, each count with the words that agree with it.
ENGLISH_SUMMARY = (r"(-?\d+) ROMs? found, (-?\d+) list entr(?:y|ies) \((-?\d+) new, "
                   r"(-?\d+) removed, (-?\d+) kept\), (-?\d+) rejected\.")
FRENCH_SUMMARY = ("(-?\\d+) ROM trouv\u00e9es?, (-?\\d+) entr\u00e9es? dans la liste \\((-?\\d+) nouvelles?, "
                  "(-?\\d+) retir\u00e9es?, (-?\\d+) conserv\u00e9es?\\), (-?\\d+) rejet\u00e9es?\\.")
FRENCH_WRITTEN = "romList.lch \u00e9crit."
FRENCH_TIDY = "Ne&ttoyer les noms des nouvelles ROM"
# The rows of the check boxes: five options, then the box for tidy names, the
# row of DAT files, then Preview; the log box below its label.
TIDY_TOP, DAT_TOP, PREVIEW_TOP, GENERATE_TOP, LOG_LABEL_TOP, LOG_TOP = 188, 212, 242, 272, 304, 320
# The ids of the row of DAT files: its field, the box to remember them, its two buttons.
DAT_FILES_BOX, REMEMBER_DAT_FILES, DAT_BROWSE, DAT_CLEAR = 120, 121, 122, 123
REMEMBERED = "quorbel_dat_files.txt"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def windows_path(path):
    """The path as Wine shows a Linux folder: through drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def rom_bytes(size, signature_at):
    data = bytearray(size)
    if signature_at is not None:
        data[signature_at:signature_at + 2] = b"AB"
    return bytes(data)


def wineserver(option):
    env = dict(os.environ)
    if "QUORBEL_WINEPREFIX" in env:
        env["WINEPREFIX"] = env["QUORBEL_WINEPREFIX"]
    subprocess.run(["wineserver", option], env=env, timeout=WINE_TIMEOUT,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Harness:
    def __init__(self, args):
        self.exe = Path(args.exe)
        self.probe_exe = Path(args.probe)
        self.cli = Path(args.cli) if args.cli else None
        self.wine_run = args.wine_run
        self.version = args.version
        self.artifacts = Path(args.artifacts)
        self.artifacts.mkdir(parents=True, exist_ok=True)
        if args.tmp:
            Path(args.tmp).mkdir(parents=True, exist_ok=True)
        self.root = Path(tempfile.mkdtemp(prefix="quorbel-ui-", dir=args.tmp))
        self.window = None
        self.window_manager = None
        self.drive_links = []

    def close(self):
        if self.window is not None and self.window.poll() is None:
            self.window.kill()
        for link in self.drive_links:
            link.unlink(missing_ok=True)
        if self.window_manager is not None:
            self.window_manager.terminate()
            self.window_manager.wait(timeout=30)
        # Wine's desktop process belongs to this X display, which ends with the
        # scenario: the next one must find no server of this prefix left.
        wineserver("-k")
        wineserver("-w")
        shutil.rmtree(self.root, ignore_errors=True)

    # --- folders -----------------------------------------------------------

    def program_dir(self, name, roms_below="ROMS", with_program=True):
        folder = self.root / name
        for rom, (size, signature_at) in ROMS.items():
            path = folder / roms_below / rom if roms_below else folder / rom
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(rom_bytes(size, signature_at))
        (folder / (roms_below or ".") / "readme.txt").write_text("not a ROM")
        if with_program:
            shutil.copy(self.exe, folder / "quorbel.exe")
        return folder

    # --- running -----------------------------------------------------------

    def run(self, argv, env=None, timeout=WINE_TIMEOUT):
        """Runs a Windows program to its end; stdout and stderr as bytes.

        The output goes through files, not pipes: a Wine server or desktop
        process that this start brings up keeps its inherited descriptors open
        long after the program ended, and a pipe would never reach its end.
        """
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run([self.wine_run] + [str(a) for a in argv], env=env,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(argv, code, out.read(), err.read())

    def probe(self, *args, expect_ok=True, timeout=60):
        done = self.run([self.probe_exe] + list(args), timeout=timeout)
        if not expect_ok:
            return done.returncode == 0
        check(done.returncode == 0,
              f"ui_probe {' '.join(map(str, args))} failed: {done.returncode} "
              f"{done.stderr.decode(errors='replace')}")
        return json.loads(done.stdout.decode("utf-8"))

    def start_window(self, folder, env=None, program=None, arguments=()):
        """The program, copied into folder (or started as program, a Windows path)."""
        self.window = subprocess.Popen([self.wine_run, program or str(folder / "quorbel.exe"),
                                        *arguments], env=env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        self.probe("wait-window", 60000, timeout=90)

    def wait_window_gone(self, timeout=60):
        try:
            return self.window.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after its window was closed")

    def click(self, box):
        """A left click in the middle of a control, as a person would."""
        x, y, width, height = box["screen"]
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                        "click", "1"], check=True)

    def start_window_manager(self):
        """openbox on the scenario's display, as a desktop has one: title bars,
        maximizing, resizing by the frame."""
        ready = self.root / "window-manager-ready"
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable", "--startup", f"touch {ready}"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if ready.exists():
                return
            time.sleep(0.05)
        raise Failure("openbox did not start")

    def x_window(self, title):
        """The X window of a top-level window, found by its title (xdotool
        matches bytes: a character past ASCII matches as one to four of them)."""
        pattern = "".join(re.escape(c) if ord(c) < 128 else ".{1,4}" for c in title)
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{pattern}$"],
                              capture_output=True, text=True, timeout=30)
        found = done.stdout.split()
        check(len(found) >= 1, f"no X window named {title!r}")
        return found[0]

    def screenshot(self, name):
        target = self.artifacts / name
        subprocess.run(["import", "-window", "root", str(target)], check=True)
        return target

    def cli_list(self, name):
        """romList.lch as quorbel-cli.exe writes it for the same ROM set."""
        folder = self.program_dir(name, with_program=False)
        done = self.run([self.cli, "--root", windows_path(folder)])
        check(done.returncode == 0, f"quorbel-cli failed: {done.returncode} "
                                    f"{done.stdout.decode(errors='replace')}"
                                    f"{done.stderr.decode(errors='replace')}")
        return (folder / "romList.lch").read_bytes()


def saved_log_lines(folder):
    """The lines of quorbel_gui.log, checked to be UTF-16LE, no BOM, CR LF after each."""
    raw = (folder / "quorbel_gui.log").read_bytes()
    check(len(raw) % 2 == 0, "the log is not made of UTF-16 code units")
    check(not raw.startswith(b"\xff\xfe"), "the log starts with a byte-order mark")
    text = raw.decode("utf-16-le")
    check(text.endswith("\r\n"), f"the log does not end with CR LF: {text[-40:]!r}")
    lines = text.split("\r\n")[:-1]
    for line in lines:
        check("\r" not in line and "\n" not in line, f"a line without CR LF: {line!r}")
    return lines


def summary_numbers(summary, line):
    match = re.fullmatch(summary, line)
    check(match is not None, f"not a summary line: {line!r}")
    return [int(n) for n in match.groups()]


def go_run(harness, folder, env=None, arguments=("/go",)):
    done = harness.run([folder / "quorbel.exe", *arguments], env=env)
    check(done.returncode == 0, f"{' '.join(arguments)} ended with exit code {done.returncode}")
    return saved_log_lines(folder)


def scenario_go_english(harness):
    folder = harness.program_dir("go")
    lines = go_run(harness, folder)
    check(lines[-1] == ENGLISH["written"], f"last line {lines[-1]!r}")
    found, entries, new, removed, kept, rejected = summary_numbers(ENGLISH_SUMMARY, lines[-2])
    check((found, new, removed, kept, rejected) == (ROM_COUNT, ROM_COUNT, 0, 0, REJECTED),
          f"summary {lines[-2]!r}")
    check(entries >= found, f"fewer list entries than ROMs: {lines[-2]!r}")
    check(any("plain.rom" in line for line in lines[:-2]), f"the reject is not logged: {lines}")
    written = (folder / "romList.lch").read_bytes()
    check(b"GAME.ROM" in written, "romList.lch does not name GAME.ROM")
    if harness.cli is not None:
        check(written == harness.cli_list("cli"),
              "romList.lch differs from what quorbel-cli.exe writes for the same folder")


def scenario_go_french(harness):
    folder = harness.program_dir("go-fr")
    env = dict(os.environ, LANG="fr_FR.UTF-8", LC_ALL="fr_FR.UTF-8")
    lines = go_run(harness, folder, env)
    check(lines[-1] == FRENCH_WRITTEN, f"last line {lines[-1]!r}")
    numbers = summary_numbers(FRENCH_SUMMARY, lines[-2])
    check(numbers[0] == ROM_COUNT and numbers[5] == REJECTED, f"summary {lines[-2]!r}")


def scenario_go_program_folder(harness):
    # No "ROMS" folder (only a file of that name): the program folder itself is scanned.
    folder = harness.program_dir("go-root", roms_below=None)
    (folder / "ROMS").write_text("a file, not a folder")
    lines = go_run(harness, folder)
    check(lines[-1] == ENGLISH["written"], f"last line {lines[-1]!r}")
    numbers = summary_numbers(ENGLISH_SUMMARY, lines[-2])
    check(numbers[0] == ROM_COUNT, f"summary {lines[-2]!r}")
    written = (folder / "romList.lch").read_bytes()
    check(b"GAME.ROM" in written and b"ROMS\\" not in written,
          "the list does not hold the images of the program folder itself")


def folder_of_length(base, length):
    """A new folder below base whose Windows path is length characters long."""
    path = base
    while len(windows_path(path)) < length:
        left = length - len(windows_path(path)) - 1  # after the separator
        check(left >= 1, f"{base} is too deep for a path of {length} characters")
        # Linux names stop at 255 bytes; the last one takes what is left.
        path = path / ("d" * (left if left <= 200 else min(200, left - 2)))
    path.mkdir(parents=True)
    return path


def expect_too_long_refused(harness, folder, controls):
    """Folder B, A's name plus "yz", past the limit where A ends: refused, not cut to A."""
    a = folder_of_length(folder / "ROMS" / "deep", FOLDER_TEXT_LIMIT)
    b = a.parent / (a.name + "yz")
    b.mkdir()
    for rom in (a / "a.rom", b / "b.rom"):
        rom.write_bytes(rom_bytes(8192, 0))
    before = {p.name: p.read_bytes() for p in folder.iterdir() if p.is_file()}
    log = harness.probe("text", 109)["text"]
    harness.probe("set-text", 100, windows_path(b))
    harness.click(controls[108])
    box = harness.probe("message-box", 20000, timeout=60)
    check(box["title"] == ENGLISH["error"], f"message box title {box['title']!r}")
    check(box["text"] == ENGLISH["too_long"], f"message box text {box['text']!r}")
    harness.click(box["buttons"][0])
    check(not harness.probe("message-box", 2000, expect_ok=False), "the box stayed open")
    after = {p.name: p.read_bytes() for p in folder.iterdir() if p.is_file()}
    check(after == before, f"the refused folder changed the files: {sorted(after)}")
    check(harness.probe("text", 109)["text"] == log, "the refused folder changed the log")


def expect_controls(harness, folder):
    seen = harness.probe("controls")
    check(seen["title"] == ENGLISH["title"], f"title {seen['title']!r}")
    _, _, w, h = seen["client"]
    folder_text = windows_path(folder / "ROMS")
    options = [(ENGLISH["options"][i], WS_TABSTOP | BS_AUTOCHECKBOX, [16, 68 + 24 * i, 600, 20],
                102 + i, 1) for i in range(5)]
    options += [(ENGLISH["tidy"], WS_TABSTOP | BS_AUTOCHECKBOX, [16, TIDY_TOP, 600, 20], 111, 0),
                (ENGLISH["options"][5], WS_TABSTOP | BS_AUTOCHECKBOX,
                 [16, PREVIEW_TOP, 600, 20], 107, 0)]
    # class, text, style bits, client rectangle after the first WM_SIZE, id, check state
    dat_row = [
        ("STATIC", ENGLISH["dat_label"], 0, [16, DAT_TOP + 4, 84, 18], 0, None),
        ("EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY,
         [104, DAT_TOP, w - 424, 24], DAT_FILES_BOX, None),
        ("BUTTON", ENGLISH["remember"], WS_TABSTOP | BS_AUTOCHECKBOX,
         [w - 312, DAT_TOP + 2, 96, 20], REMEMBER_DAT_FILES, 0),
        ("BUTTON", ENGLISH["dat_browse"], WS_TABSTOP | BS_PUSHBUTTON, [w - 212, DAT_TOP, 96, 24],
         DAT_BROWSE, None),
        ("BUTTON", ENGLISH["dat_clear"], WS_TABSTOP | BS_PUSHBUTTON, [w - 108, DAT_TOP, 96, 24],
         DAT_CLEAR, None),
    ]
    expected = [
        ("STATIC", ENGLISH["label"], 0, [12, 12, 600, 18], 0, None),
        ("EDIT", folder_text, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, [12, 32, w - 124, 24], 100,
         None),
        ("BUTTON", ENGLISH["browse"], WS_TABSTOP | BS_PUSHBUTTON, [w - 108, 32, 96, 24], 101,
         None),
    ] + [("BUTTON", t, s, r, i, c) for t, s, r, i, c in options[:-1]] + dat_row + [
        ("BUTTON",) + options[-1],
        ("BUTTON", ENGLISH["generate"], WS_TABSTOP | BS_DEFPUSHBUTTON,
         [16, GENERATE_TOP, 200, 28], 108, None),
        ("BUTTON", ENGLISH["names"], WS_TABSTOP | BS_PUSHBUTTON, [224, GENERATE_TOP, 160, 28],
         112, None),
        ("STATIC", ENGLISH["log_label"], 0, [12, LOG_LABEL_TOP, 200, 16], 0, None),
        ("EDIT", "", WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
         ES_READONLY, [12, LOG_TOP, w - 24, h - LOG_TOP - 30], 109, None),
        ("STATIC", ENGLISH["ready"], 0, [12, h - 22, w - 24, 18], 110, None),
    ]
    controls = seen["controls"]
    check(len(controls) == len(expected), f"{len(controls)} controls: {controls}")
    for n, (control, (cls, text, style, rect, ident, checked)) in enumerate(
            zip(controls, expected), 1):
        where = f"control {n} ({ident})"
        check(control["class"].upper() == cls, f"{where}: class {control['class']}")
        check(control["text"] == text, f"{where}: text {control['text']!r}, wanted {text!r}")
        check(control["id"] == ident, f"{where}: id {control['id']}")
        want = WS_CHILD | WS_VISIBLE | style
        if cls == "EDIT":
            # An edit control takes WS_BORDER off its style and draws the border itself.
            want &= ~WS_BORDER
        check(control["style"] & want == want, f"{where}: style {control['style']:#x}")
        check(control["style"] & WS_TABSTOP == style & WS_TABSTOP, f"{where}: tab stop")
        if cls == "BUTTON":
            check(control["style"] & 0xF == style & 0xF, f"{where}: button kind")
        check(control["exstyle"] == 0, f"{where}: extended style {control['exstyle']:#x}")
        check(control["rect"] == rect, f"{where}: at {control['rect']}, wanted {rect}")
        if checked is not None:
            check(control["checked"] == checked, f"{where}: check state {control['checked']}")
    return {c["id"]: c for c in controls}


def open_browser_on(harness, controls, target, tries=3):
    """Browse, once the folder browser shows target selected, as a user sees
    it before pressing OK.

    The browser opens on the top of its tree and expands it towards the
    folder, listing each folder on the way. Under Wine, a folder's first
    listing after a change updates its access time (relatime), Wine reports
    that as a change of the folder, and the browser then rebuilds the parent's
    branch: the selection falls back to that parent ("(Z:)" for a folder
    under /tmp, whose entries change all the time). Listing the folders on
    the way first leaves the browser nothing to change; a parent that changes
    again meanwhile gets the browser opened once more."""
    for attempt in range(tries):
        for parent in [target] + list(target.parents):
            os.listdir(parent)
        harness.click(controls[101])
        browser = harness.probe("message-box", 20000, timeout=60)
        check(ENGLISH["browse_title"] in browser["text"], f"browser texts {browser['text']!r}")
        if harness.probe("browser-selection", 20000, target.name, target.parent.name,
                         expect_ok=False, timeout=90):
            return browser
        harness.screenshot(f"quorbel-browser-short-of-its-folder-{attempt + 1}.png")
        harness.click(next(b for b in browser["buttons"] if b["text"] == "Cancel"))
        check(not harness.probe("message-box", 2000, expect_ok=False), "the browser stayed open")
    raise Failure(f"the folder browser never showed {target.name} selected")


def scenario_window(harness):
    folder = harness.program_dir("window")
    harness.start_window(folder)
    controls = expect_controls(harness, folder)

    # The folder browser: cancelled it changes nothing; it opens on the folder
    # of the folder box, so OK gives that folder back.
    start_text = controls[100]["text"]
    for button in ("Cancel", "OK"):
        browser = open_browser_on(harness, controls, folder / "ROMS")
        harness.click(next(b for b in browser["buttons"] if b["text"] == button))
        check(not harness.probe("message-box", 2000, expect_ok=False), "the browser stayed open")
        text = harness.probe("text", 100)["text"]
        check(text == start_text, f"after {button} the folder box holds {text!r}")

    # Preview: the whole run, and nothing written.
    harness.click(controls[107])
    harness.click(controls[108])
    seen = harness.probe("wait-run", ENGLISH["preview_done"], 60000, timeout=90)
    check(seen["status"] == ENGLISH["ready"], f"status {seen['status']!r}")
    check(re.search(ENGLISH_SUMMARY, seen["log"]), f"no summary: {seen['log']!r}")
    written = sorted(p.name for p in folder.iterdir() if p.name.startswith("romList"))
    check(written == [], f"a preview wrote {written}")

    # A folder outside the program folder: the warning box, and no run.
    harness.probe("set-text", 100, windows_path(harness.root))
    harness.click(controls[108])
    box = harness.probe("message-box", 20000, timeout=60)
    check(box["title"] == ENGLISH["error"], f"message box title {box['title']!r}")
    check(box["text"] == ENGLISH["outside"], f"message box text {box['text']!r}")
    check(len(box["buttons"]) == 1, f"buttons {box['buttons']}")
    harness.click(box["buttons"][0])
    check(not harness.probe("message-box", 2000, expect_ok=False), "the box stayed open")
    after = harness.probe("wait-run", ENGLISH["preview_done"], 5000)
    check(after["log"] == seen["log"], "the refused folder changed the log")

    # A run that fails: the list cannot replace a folder of its name.
    (folder / "romList.lch").mkdir()
    harness.probe("set-text", 100, windows_path(folder / "ROMS"))
    harness.click(controls[107])
    harness.click(controls[108])
    failed = harness.probe("wait-status", ENGLISH["error"], 10000, timeout=90)["log"]
    check(failed.endswith("\r\n") and not re.search(ENGLISH_SUMMARY, failed),
          f"a failed run got closing lines: {failed!r}")
    (folder / "romList.lch").rmdir()

    # A real run, typed with trailing separators, kept as a picture of the window.
    typed = windows_path(folder / "ROMS") + "\\/"
    harness.probe("set-text", 100, typed)
    harness.click(controls[108])
    seen = harness.probe("wait-run", ENGLISH["written"], 60000, timeout=90)
    check(seen["status"] == ENGLISH["ready"], f"status {seen['status']!r}")
    check((folder / "romList.lch").is_file(), "no romList.lch after the run")
    check(harness.probe("text", 100)["text"] == typed, "the folder box lost what was typed")
    shot = harness.screenshot("quorbel-window-after-run.png")
    print(f"screenshot: {shot}")

    expect_too_long_refused(harness, folder, controls)

    harness.probe("close")
    code = harness.wait_window_gone()
    check(code == 0, f"exit code {code} after closing the window")


def colours_in(shot, box):
    """How many colours the screenshot shows inside a control's screen rectangle."""
    x, y, width, height = box["screen"]
    done = subprocess.run(["convert", str(shot), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                           "-format", "%k", "info:"], capture_output=True, text=True, timeout=60)
    check(done.returncode == 0, f"convert failed: {done.stderr}")
    return int(done.stdout)


def expect_drawn(harness, name, seconds=10):
    """Every control where the window says it is, and drawn there: text,
    frame or border, never the bare background of the window."""
    deadline = time.monotonic() + seconds
    while True:
        seen = harness.probe("controls")
        _, _, w, h = seen["client"]
        controls = {c["id"]: c for c in seen["controls"]}
        for ident, rect in [(100, [12, 32, w - 124, 24]), (101, [w - 108, 32, 96, 24]),
                            (DAT_FILES_BOX, [104, DAT_TOP, w - 424, 24]),
                            (REMEMBER_DAT_FILES, [w - 312, DAT_TOP + 2, 96, 20]),
                            (DAT_BROWSE, [w - 212, DAT_TOP, 96, 24]),
                            (DAT_CLEAR, [w - 108, DAT_TOP, 96, 24]),
                            (109, [12, LOG_TOP, w - 24, h - LOG_TOP - 30]), (110, [12, h - 22, w - 24, 18])]:
            check(controls[ident]["rect"] == rect,
                  f"{name}: control {ident} at {controls[ident]['rect']}, wanted {rect}")
        shot = harness.screenshot(f"quorbel-window-{name}.png")
        bare = [c["id"] for c in seen["controls"] if colours_in(shot, c) < 2]
        if not bare:
            return seen
        if time.monotonic() > deadline:
            raise Failure(f"{name} (client {w} x {h}): controls {bare} not drawn; see {shot}")
        time.sleep(0.5)


def scenario_resized_window(harness):
    # Resized by its frame and maximized by its title bar, as with a mouse:
    # the controls that follow the size are drawn at their new places.
    harness.start_window_manager()
    folder = harness.program_dir("resized")
    harness.start_window(folder)
    first = expect_drawn(harness, "as-opened")["client"]
    window = harness.x_window(ENGLISH["title"])

    def client_changed(before):
        for _ in range(100):
            client = harness.probe("controls")["client"]
            if client != before:
                return client
            time.sleep(0.1)
        raise Failure(f"the client area stayed {before}")

    subprocess.run(["xdotool", "windowsize", window, "860", "640"], check=True)
    resized = client_changed(first)
    expect_drawn(harness, "resized")

    # A double click on the title bar, just above the client area, maximizes.
    label = harness.probe("controls")["controls"][0]
    client_left = label["screen"][0] - label["rect"][0]
    client_top = label["screen"][1] - label["rect"][1]
    subprocess.run(["xdotool", "mousemove", str(client_left + 200), str(client_top - 8),
                    "click", "--repeat", "2", "--delay", "120", "1"], check=True)
    maximized = client_changed(resized)
    check(maximized[2] > resized[2] and maximized[3] > resized[3],
          f"not maximized: client {maximized}")
    expect_drawn(harness, "maximized")

    harness.probe("close")
    check(harness.wait_window_gone() == 0, "exit code after closing the window")


def scenario_unknown_arguments(harness):
    # An argument the program does not know, or "/dat" without its file: a
    # message box says what it takes, and then the program ends with 2, with
    # no window, no run, no log.
    folder = harness.program_dir("arguments")
    accepted = ("takes no argument (it opens its window), or /dat FILE", "and /go: one run")
    for argv, start, says in ((["/go", "/nonsense"], "Unknown argument: /nonsense\r\n", accepted),
                              (["-go"], "Unknown argument: -go\r\n", accepted),
                              (["/gone"], "Unknown argument: /gone\r\n", accepted),
                              (["/go", "/dat"], "/dat needs a file: ", ("/dat FILE [/dat FILE]",))):
        program = subprocess.Popen([harness.wine_run, str(folder / "quorbel.exe")] + argv,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            box = harness.probe("message-box", 60000, ENGLISH["error"], timeout=90)
            check(box["text"].startswith(start), f"{argv}: {box['text']!r}")
            check(all(part in box["text"] for part in says),
                  f"{argv}: the box does not say what is accepted: {box['text']!r}")
            check(not harness.probe("wait-window", 0, expect_ok=False), f"{argv}: a window opened")
            harness.click(box["buttons"][0])
            code = program.wait(timeout=60)
        finally:
            if program.poll() is None:
                program.kill()
        check(code == 2, f"{argv}: exit code {code}")
        left = sorted(p.name for p in folder.iterdir() if p.name not in ("ROMS", "quorbel.exe"))
        check(left == [], f"{argv}: the program wrote {left}")


def scenario_emptying_guard_french(harness):
    # In French the question reads "Écrire", and No says once, in French, that
    # nothing was written.
    folder = harness.program_dir("guard-fr")
    (folder / "EMPTY").mkdir()
    old = old_list_bytes(["EMPTY\\A.ROM"])
    (folder / "romList.lch").write_bytes(old)
    harness.start_window(folder, env=dict(os.environ, LANG="fr_FR.UTF-8", LC_ALL="fr_FR.UTF-8"))
    controls = {c["id"]: c for c in harness.probe("controls")["controls"]}
    harness.probe("set-text", 100, windows_path(folder / "EMPTY"))
    harness.click(controls[108])
    box = harness.probe("message-box", 60000, timeout=90)
    check(box["text"].endswith("\u00c9crire quand m\u00eame la nouvelle liste ?"),
          f"question text {box['text']!r}")
    buttons = {b["text"].replace("&", ""): b for b in box["buttons"]}
    check(sorted(buttons) == ["Non", "Oui"], f"buttons {box['buttons']}")
    harness.click(buttons["Non"])
    kept = "Rien n'a \u00e9t\u00e9 \u00e9crit : romList.lch reste tel qu'il \u00e9tait."
    seen = harness.probe("wait-run", kept, 60000, timeout=90)
    lines = seen["log"].split("\r\n")[:-1]
    check(lines.count(kept) == 1, f"the log says it {lines.count(kept)} times: {lines}")
    check(not any(line.startswith("nothing written") for line in lines),
          f"the log says it in English too: {lines}")
    check((folder / "romList.lch").read_bytes() == old, "No changed romList.lch")
    harness.probe("close")
    check(harness.wait_window_gone() == 0, "exit code after closing the window")


def scenario_unreadable_list_question(harness):
    # The question names the list as the log does: a bidi control in the
    # program folder's name is shown as an escape, not obeyed.
    folder = harness.program_dir("unreadable\u202eflip")
    (folder / "romList.lch").write_bytes(old_list_bytes(["ROMS\\A.ROM"])[:-3])
    old = (folder / "romList.lch").read_bytes()
    harness.start_window(folder)
    controls = {c["id"]: c for c in harness.probe("controls")["controls"]}
    harness.click(controls[108])
    box = harness.probe("message-box", 60000, timeout=90)
    check("unreadable\\u202eflip" in box["text"] and "\u202e" not in box["text"],
          f"question text {box['text']!r}")
    buttons = {b["text"].replace("&", ""): b for b in box["buttons"]}
    harness.click(buttons["No"])
    harness.probe("wait-run", ENGLISH["kept"], 60000, timeout=90)
    check((folder / "romList.lch").read_bytes() == old, "No changed romList.lch")
    harness.probe("close")
    check(harness.wait_window_gone() == 0, "exit code after closing the window")


def old_list_bytes(paths):
    """A romList.lch whose lines name the given 8.3 paths, in section "#"."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
    import launcher_files
    return launcher_files.encode_list([(0, 8, path, "1 typed name") for path in paths])


def scenario_emptying_guard(harness):
    # The folder chosen holds none of the old list's ROMs: the run would drop
    # every name typed into the list, so the window asks first, No by default.
    folder = harness.program_dir("guard")
    (folder / "EMPTY").mkdir()
    # Their ROMs were in the folder chosen: a run there that finds none of
    # them would remove their lines.
    old = old_list_bytes(["EMPTY\\A.ROM", "EMPTY\\B.ROM"])
    (folder / "romList.lch").write_bytes(old)
    harness.start_window(folder)
    controls = expect_controls(harness, folder)
    harness.probe("set-text", 100, windows_path(folder / "EMPTY"))

    for answer in ("No", "Yes"):
        harness.click(controls[108])
        box = harness.probe("message-box", 60000, timeout=90)
        check(box["title"] == ENGLISH["title"], f"question title {box['title']!r}")
        check("would remove every line of romList.lch (2 in all)" in box["text"],
              f"question text {box['text']!r}")
        buttons = {b["text"].replace("&", ""): b for b in box["buttons"]}
        check(sorted(buttons) == ["No", "Yes"], f"buttons {box['buttons']}")
        check(buttons["No"]["default"] and not buttons["Yes"]["default"],
              f"the default answer is not No: {box['buttons']}")
        harness.click(buttons[answer])
        if answer == "No":
            seen = harness.probe("wait-run", ENGLISH["kept"], 60000, timeout=90)
            check(seen["status"] == ENGLISH["ready"], f"status {seen['status']!r}")
            check((folder / "romList.lch").read_bytes() == old, "No changed romList.lch")
            left = sorted(p.name for p in folder.iterdir() if p.name.startswith("romList.lch."))
            check(left == [], f"No left {left}")
        else:
            harness.probe("wait-run", ENGLISH["written"], 60000, timeout=90)
            check((folder / "romList.lch").read_bytes() != old, "Yes did not write the list")
            check((folder / "romList.lch.bak").read_bytes() == old, "no backup of the old list")
    harness.probe("close")
    check(harness.wait_window_gone() == 0, "exit code after closing the window")


# Long names, which Wine gives 8.3 names of their own.
TIDY_ROMS = {
    "Metal Gear (1987)(Konami)[a].rom": "Metal Gear",
    "Super_Mario_Bros.rom": "Super Mario Bros",
    "Zanac (1986)(Pony).rom": "Zanac (1986)",
    "Zanac (1987)(Pony).rom": "Zanac (1987)",
}


def scenario_tidy_names(harness):
    """The box for tidy names, off by default, in both languages: checked, new
    images get their tidy name; unchecked, their file names."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
    import launcher_files
    for language, env, text, written in (
            ("en", None, ENGLISH["tidy"], ENGLISH["written"]),
            ("fr", dict(os.environ, LANG="fr_FR.UTF-8", LC_ALL="fr_FR.UTF-8"), FRENCH_TIDY,
             FRENCH_WRITTEN)):
        folder = harness.program_dir("tidy-" + language)
        for name in TIDY_ROMS:
            (folder / "ROMS" / name).write_bytes(rom_bytes(8192, 0))
        harness.start_window(folder, env)
        controls = {c["id"]: c for c in harness.probe("controls")["controls"]}
        box = controls[111]
        check(box["text"] == text, f"{language}: tidy box text {box['text']!r}")
        check(box["checked"] == 0, f"{language}: the tidy box starts checked")
        check(box["rect"] == [16, TIDY_TOP, 600, 20], f"{language}: tidy box at {box['rect']}")

        # Unchecked: new images are named as their files are.
        harness.click(controls[108])
        harness.probe("wait-run", written, 60000, timeout=90)
        names = {line["name"] for line in
                 launcher_files.decode_list((folder / "romList.lch").read_bytes())}
        check(set(TIDY_ROMS) <= names, f"{language}: unchecked, the names are {sorted(names)}")

        # Checked, on a list without them: the new images get their tidy names.
        (folder / "romList.lch").unlink()
        harness.click(box)
        check(harness.probe("control", 111)["checked"] == 1,
              f"{language}: the click did not check the tidy box")
        harness.click(controls[108])
        harness.probe("wait-run", written, 60000, timeout=90)
        names = {line["name"] for line in
                 launcher_files.decode_list((folder / "romList.lch").read_bytes())}
        check(set(TIDY_ROMS.values()) <= names, f"{language}: checked, the names are {sorted(names)}")
        check(not set(TIDY_ROMS) & names, f"{language}: file names left: {sorted(names)}")
        check({"game", "My Game"} <= names, f"{language}: the other new images: {sorted(names)}")
        harness.probe("close")
        check(harness.wait_window_gone() == 0, f"{language}: exit code after closing")


# The names editor's controls, by id, and its texts in both languages.
EDITOR_FILTER, EDITOR_LIST, EDITOR_TIDY, EDITOR_KEEP_REGION = 201, 203, 204, 205
EDITOR_DAT, EDITOR_ACCEPT_SELECTED, EDITOR_ACCEPT_ALL, EDITOR_DISCARD = 208, 209, 210, 211
EDITOR_SAVE, EDITOR_CLOSE, EDITOR_STATUS = 212, 213, 214
# The list view's columns, in the order of its items' texts.
NAME, SECTION, PATH, LONG_NAME, SIZE, PROPOSED = range(6)
EDITOR_TEXTS = {
    "en": {
        "env": None,
        "button": "&Names...",
        "title": "Quorbel - names of romList.lch",
        "save": "&Save",
        "close": "&Close",
        "too_long": "This name takes 96 bytes in Windows-1252: a name may take at most 95.",
        "lacks": "\"Zanac \u0416\" has a character that Windows-1252 lacks: U+0416 (\u0416). "
                 "The launcher cannot show it.",
        "saved": "Names saved: {}.",
        "proposed": "Names proposed: {}.",
        "changed": "{}: \"{}\" -> \"{}\"",
        "written": ENGLISH["written"],
        "answers": ["Yes", "No", "Cancel"],
        "unsaved": "Names changed and not saved: 1.",
        "damaged": " is not a list file (damaged or foreign): nothing opened.",
        "error": ENGLISH["error"],
    },
    "fr": {
        "env": "fr",
        "button": "&Noms...",
        "title": "Quorbel - noms de romList.lch",
        "save": "&Enregistrer",
        "close": "Fer&mer",
        "too_long": "Ce nom occupe 96 octets en Windows-1252 : un nom en occupe au plus 95.",
        "lacks": "\u00ab Zanac \u0416 \u00bb contient un caract\u00e8re absent de Windows-1252 : "
                 "U+0416 (\u0416). Le lanceur ne peut pas l'afficher.",
        "saved": "Noms enregistr\u00e9s : {}.",
        "proposed": "Noms propos\u00e9s : {}.",
        "changed": "{} : \u00ab {} \u00bb -> \u00ab {} \u00bb",
        "written": FRENCH_WRITTEN,
        "answers": ["Oui", "Non", "Annuler"],
        "unsaved": "Noms modifi\u00e9s et non enregistr\u00e9s : 1.",
        "damaged": " n'est pas un fichier de liste (endommag\u00e9 ou \u00e9tranger) : rien n'a "
                   "\u00e9t\u00e9 ouvert.",
        "error": "Erreur",
    },
}
# Images of the editor's card beside those of every scenario.
EDITOR_ROMS = {
    "Metal Gear (1987)(Konami)[a].rom": 8192,
    "Super_Mario_Bros.rom": 16384,
    "Zanac (1986)(Pony).rom": 24576,
    "Zanac (1987)(Pony).rom": 32768,
    "Knightmare (Japan).rom": 49152,
}


def editor_rows(harness):
    return harness.probe("rows", 1000)


def row_of(seen, column, text):
    rows = [i for i, row in enumerate(seen["rows"]) if row[column] == text]
    check(rows, f"no row with {text!r}: {seen['rows']}")
    return rows[0]


def card_lines(folder, name="romList.lch"):
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
    import launcher_files
    return launcher_files.decode_list((folder / name).read_bytes())


def expect_favourites_follow(folder, paths):
    """Every favourite points at a line of its own ROM in the list."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
    import launcher_files
    entries = launcher_files.decode_favourites((folder / "VRAX.FAV").read_bytes())["entries"]
    check([e["path"] for e in entries] == paths, f"favourites {entries}")
    lines = card_lines(folder)
    for e in entries:
        at = [l for l in lines if l["section"] == e["section"] and l["position"] == e["position"]]
        check(at and at[0]["path"] == e["path"], f"favourite {e} points at {at}")


def cli_show(harness, file):
    done = harness.run([harness.cli, "show", windows_path(file)])
    check(done.returncode == 0, f"quorbel-cli show: {done.returncode} {done.stderr!r}")
    return done.stdout.decode("utf-8").splitlines()


def cli_origins(harness, folder):
    """Each display name of the card and its origin, as names export gives them."""
    done = harness.run([harness.cli, "names", "export", "--root", windows_path(folder)])
    check(done.returncode == 0, f"names export: {done.returncode} {done.stderr!r}")
    rows = list(csv.DictReader(io.StringIO(done.stdout.decode("utf-8").lstrip("\ufeff"))))
    return {row["name"]: row["origin"] for row in rows}


def editor_card(harness, name):
    """A card whose list quorbel-cli wrote, with two favourites."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
    import launcher_files
    folder = harness.program_dir(name)
    for rom, size in EDITOR_ROMS.items():
        (folder / "ROMS" / rom).write_bytes(rom_bytes(size, 0))
    done = harness.run([harness.cli, "--root", windows_path(folder)])
    check(done.returncode == 0, f"quorbel-cli: {done.returncode} {done.stderr!r}")
    lines = card_lines(folder)
    favourites = [l for l in lines if l["name"] in ("game.rom", "Zanac (1987)(Pony).rom")]
    (folder / "VRAX.FAV").write_bytes(launcher_files.encode_favourites(
        [(l["path"], launcher_files.SECTION_LETTERS.index(l["section"]), l["position"],
          l["size_kib"], l["name"]) for l in favourites]))
    return folder, [l["path"] for l in favourites]


def click_editor(harness, ident):
    controls = {c["id"]: c for c in harness.probe("editor-controls")["controls"]}
    harness.click(controls[ident])


def expect_box(harness, text, answer=None):
    box = harness.probe("message-box", 20000, timeout=60)
    check(box["text"] == text, f"message box text {box['text']!r}, wanted {text!r}")
    buttons = {b["text"].replace("&", ""): b for b in box["buttons"]}
    harness.click(buttons[answer] if answer else box["buttons"][0])
    check(not harness.probe("message-box", 2000, expect_ok=False), "the box stayed open")
    return box


def wait_editor_status(harness, text, seconds=60):
    deadline = time.monotonic() + seconds
    while True:
        seen = harness.probe("editor-text", EDITOR_STATUS)["text"]
        if seen.startswith(text):
            return seen
        check(time.monotonic() < deadline, f"editor status {seen!r}, waited for {text!r}")
        time.sleep(0.2)


def expect_focus(harness, ident, what):
    for _ in range(50):
        if harness.probe("focus")["id"] == ident:
            return
        time.sleep(0.1)
    raise Failure(f"{what}: the focus is on {harness.probe('focus')}, not on {ident}")


def expect_editor_keys(harness, language, first_name):
    """The filter by its access key, the list by Tab; the first row's name
    edited in place by F2, by Enter and by a double click, Escape cancelling."""
    # The keys go to the window under the pointer's click, as a person's would.
    click_editor(harness, EDITOR_STATUS)
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    expect_focus(harness, EDITOR_TIDY, f"{language}: Tab from the list")
    subprocess.run(["xdotool", "key", "alt+f"], check=True)
    expect_focus(harness, EDITOR_FILTER, f"{language}: Alt+F")
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    expect_focus(harness, EDITOR_LIST, f"{language}: Tab from the filter")
    harness.probe("select-rows", 0)
    x, y, width, height = harness.probe("row-place", 0)["screen"]
    for way in (["key", "F2"], ["key", "Return"],
                ["mousemove", str(x + width // 2), str(y + height // 2), "click", "--repeat", "2",
                 "--delay", "80", "1"]):
        subprocess.run(["xdotool"] + way, check=True)
        check(harness.probe("end-edit", "Escaped", "escape", expect_ok=False),
              f"{language}: {way} did not edit the name")
        time.sleep(0.3)
        check(editor_rows(harness)["rows"][0][NAME] == first_name, f"{language}: Escape took it")


def expect_editor_resizes(harness, title, language):
    subprocess.run(["xdotool", "windowsize", harness.x_window(title), "1100", "700"], check=True)
    for _ in range(100):
        seen = harness.probe("editor-controls")
        _, _, w, h = seen["client"]
        if w > 1000:
            break
        time.sleep(0.1)
    by_id = {c["id"]: c for c in seen["controls"]}
    check(by_id[EDITOR_LIST]["rect"] == [12, 62, w - 24, h - 104 - 8 - 62] and
          by_id[EDITOR_CLOSE]["rect"] == [w - 116, h - 68, 104, 26],
          f"{language}: client {w} x {h}: list at {by_id[EDITOR_LIST]['rect']}, "
          f"Close at {by_id[EDITOR_CLOSE]['rect']}")


def scenario_names_editor(harness):
    """The names editor in both languages: a filter, three names typed (two
    refused), saved as names import saves them; tidy proposals accepted in
    part, DAT titles accepted whole; Close asks about unsaved names; a
    damaged list opens nothing."""
    harness.start_window_manager()
    for language, texts in EDITOR_TEXTS.items():
        env = dict(os.environ, LANG="fr_FR.UTF-8", LC_ALL="fr_FR.UTF-8") if texts["env"] else None
        folder, favourite_paths = editor_card(harness, "names-" + language)
        old_list = (folder / "romList.lch").read_bytes()
        before = card_lines(folder)
        harness.start_window(folder, env)
        controls = {c["id"]: c for c in harness.probe("controls")["controls"]}
        check(controls[112]["text"] == texts["button"], f"{language}: {controls[112]['text']!r}")
        harness.click(controls[112])
        harness.probe("wait-editor", 20000, timeout=60)
        editor = harness.probe("editor-controls")
        check(editor["title"] == texts["title"], f"{language}: editor title {editor['title']!r}")
        by_id = {c["id"]: c for c in editor["controls"]}
        check(by_id[EDITOR_SAVE]["text"] == texts["save"], f"{language}: {by_id[EDITOR_SAVE]}")
        check(by_id[EDITOR_CLOSE]["text"] == texts["close"], f"{language}: {by_id[EDITOR_CLOSE]}")
        tab_stops = [c["id"] for c in editor["controls"] if c["style"] & WS_TABSTOP]
        check(tab_stops == [201] + list(range(203, 214)), f"{language}: tab stops {tab_stops}")
        seen = editor_rows(harness)
        check(seen["count"] == len(before), f"{language}: {seen['count']} rows of {len(before)}")
        expect_editor_keys(harness, language, seen["rows"][0][NAME])
        expect_editor_resizes(harness, texts["title"], language)

        # The filter, as typed: the name, the 8.3 path or the long name.
        harness.probe("editor-set-text", EDITOR_FILTER, "zanac (1986")
        seen = editor_rows(harness)
        check(seen["count"] == 1 and seen["rows"][0][NAME] == "Zanac (1986)(Pony).rom",
              f"{language}: filtered {seen}")
        path = seen["rows"][0][PATH]

        # Three names: too long and a character Windows-1252 lacks, refused
        # with their messages; then a good one, marked as changed.
        harness.probe("begin-edit", 0)
        harness.probe("end-edit", "x" * 96, "return")
        expect_box(harness, texts["too_long"])
        harness.probe("begin-edit", 0)
        harness.probe("end-edit", "Zanac \u0416", "return")
        expect_box(harness, texts["lacks"])
        check(editor_rows(harness)["rows"][0][NAME] == "Zanac (1986)(Pony).rom",
              f"{language}: a refused name was taken")
        harness.probe("begin-edit", 0)
        harness.probe("end-edit", "Zanac Forever", "return")
        check(editor_rows(harness)["rows"][0][NAME] == "Zanac Forever", f"{language}: not taken")
        click_editor(harness, EDITOR_SAVE)
        wait_editor_status(harness, texts["saved"].format(1))
        log = harness.probe("text", 109)["text"].split("\r\n")[:-1]
        check(log[0] == texts["changed"].format(path, "Zanac (1986)(Pony).rom", "Zanac Forever")
              and log[-1] == texts["written"], f"{language}: log {log}")

        # Exactly that change, as quorbel-cli shows the card; the favourites
        # still on their ROMs, the old list in ".bak".
        after = card_lines(folder)
        renamed = [dict(l, name="Zanac Forever") if l["path"] == path else l for l in before]
        check(sorted(map(str, after)) == sorted(map(str, renamed)), f"{language}: list {after}")
        shown_old, shown_new = cli_show(harness, folder / "romList.lch.bak"), cli_show(
            harness, folder / "romList.lch")
        # Past the file's own name, and the sections' name bytes aside.
        lines_of = lambda shown: [line for line in shown[1:] if not line.startswith("Section ")]
        added = [line for line in lines_of(shown_new) if line not in lines_of(shown_old)]
        gone = [line for line in lines_of(shown_old) if line not in lines_of(shown_new)]
        check(len(added) == 1 and "Zanac Forever" in added[0] and len(gone) == 1 and
              "Zanac (1986)(Pony).rom" in gone[0], f"{language}: show differs in {added}, {gone}")
        check((folder / "romList.lch.bak").read_bytes() == old_list, f"{language}: .bak")
        expect_favourites_follow(folder, favourite_paths)

        # Tidy names for five rows with the region kept; two accepted.
        harness.probe("editor-set-text", EDITOR_FILTER, "")
        seen = editor_rows(harness)
        five = ["Knightmare (Japan).rom", "Metal Gear (1987)(Konami)[a].rom",
                "Super_Mario_Bros.rom", "Zanac (1987)(Pony).rom", "My Game.rom"]
        harness.probe("select-rows", *[row_of(seen, NAME, n) for n in five])
        click_editor(harness, EDITOR_KEEP_REGION)
        click_editor(harness, EDITOR_TIDY)
        wait_editor_status(harness, texts["proposed"].format(5))
        seen = editor_rows(harness)
        proposed = {row[NAME]: row[PROPOSED] for row in seen["rows"] if row[PROPOSED]}
        check(proposed == {"Knightmare (Japan).rom": "Knightmare (Japan)",
                           "Metal Gear (1987)(Konami)[a].rom": "Metal Gear",
                           "Super_Mario_Bros.rom": "Super Mario Bros",
                           "Zanac (1987)(Pony).rom": "Zanac", "My Game.rom": "My Game"},
              f"{language}: proposed {proposed}")
        harness.probe("select-rows", row_of(seen, NAME, "Knightmare (Japan).rom"),
                      row_of(seen, NAME, "Metal Gear (1987)(Konami)[a].rom"))
        click_editor(harness, EDITOR_ACCEPT_SELECTED)
        seen = editor_rows(harness)
        check({r[NAME] for r in seen["rows"]} >= {"Knightmare (Japan)", "Metal Gear"} and
              len([r for r in seen["rows"] if r[PROPOSED]]) == 3, f"{language}: accepted {seen}")
        click_editor(harness, EDITOR_DISCARD)
        click_editor(harness, EDITOR_SAVE)
        wait_editor_status(harness, texts["saved"].format(2))
        names = {l["name"] for l in card_lines(folder)}
        check({"Knightmare (Japan)", "Metal Gear", "Super_Mario_Bros.rom"} <= names,
              f"{language}: tidied {names}")
        # The tidy names taken keep their origin, so that names tidy remakes them.
        origins = cli_origins(harness, folder)
        check(origins.get("Knightmare (Japan)") == "tidy:region" and
              origins.get("Metal Gear") == "tidy:region" and
              origins.get("Zanac Forever") == "typed", f"{language}: origins {origins}")

        # DAT titles for the rows still named after their files that a small
        # Logiqx DAT knows by size and CRC32; all accepted.
        dat = folder / "small.dat"
        games = {"Zork I - The Great Underground Empire (USA)": rom_bytes(*ROMS["Sub/zork.rom"]),
                 "Super Mario Bros. (Japan)": rom_bytes(16384, 0)}
        dat.write_text('<?xml version="1.0"?>\n<datafile><header><name>small</name></header>' +
                       "".join(f'<game name="{t}"><description>{t}</description><rom name="x.rom" '
                               f'size="{len(b)}" crc="{zlib.crc32(b):08x}"/></game>'
                               for t, b in games.items()) + "</datafile>\n")
        click_editor(harness, EDITOR_DAT)
        harness.probe("file-dialog", 20000, windows_path(dat))
        wait_editor_status(harness, texts["proposed"].format(3))
        seen = editor_rows(harness)
        proposed = {row[NAME]: row[PROPOSED] for row in seen["rows"] if row[PROPOSED]}
        # game.rom and Super_Mario_Bros.rom have the same bytes.
        check(proposed == {"zork.rom": "Zork I - The Great Underground Empire (USA)",
                           "game.rom": "Super Mario Bros. (Japan)",
                           "Super_Mario_Bros.rom": "Super Mario Bros. (Japan)"},
              f"{language}: DAT proposals {proposed}")
        click_editor(harness, EDITOR_ACCEPT_ALL)
        click_editor(harness, EDITOR_SAVE)
        wait_editor_status(harness, texts["saved"].format(3))
        names = [l["name"] for l in card_lines(folder)]
        check("Zork I - The Great Underground Empire (USA)" in names and
              names.count("Super Mario Bros. (Japan)") >= 2, f"{language}: DAT names {names}")
        origin = cli_origins(harness, folder).get("Zork I - The Great Underground Empire (USA)")
        check(origin == "dat:small.dat", f"{language}: DAT origin {origin!r}")
        expect_favourites_follow(folder, favourite_paths)
        harness.screenshot(f"quorbel-names-editor-{language}.png")

        # A ".bak" whose names cannot be read: the run's question, No keeps
        # everything, Yes saves.
        (folder / "romList.lch.bak").write_bytes(old_list_bytes(["ROMS\\A.ROM"])[:-3])
        saved = (folder / "romList.lch").read_bytes()
        harness.probe("begin-edit", 0)
        harness.probe("end-edit", "Over the bak", "return")
        for answer in (texts["answers"][1], texts["answers"][0]):
            click_editor(harness, EDITOR_SAVE)
            box = harness.probe("message-box", 20000, timeout=60)
            check("romList.lch.bak" in box["text"], f"{language}: question {box['text']!r}")
            harness.click({b["text"].replace("&", ""): b for b in box["buttons"]}[answer])
            if answer == texts["answers"][1]:
                time.sleep(1)
                check((folder / "romList.lch").read_bytes() == saved, f"{language}: No saved")
        wait_editor_status(harness, texts["saved"].format(1))
        check((folder / "romList.lch.bak").read_bytes() == saved, f"{language}: Yes kept no .bak")

        # Close with a name typed and not saved asks: Cancel stays, No leaves it.
        saved = (folder / "romList.lch").read_bytes()
        harness.probe("begin-edit", 0)
        harness.probe("end-edit", "Not saved", "return")
        for answer in (texts["answers"][2], texts["answers"][1]):
            click_editor(harness, EDITOR_CLOSE)
            box = expect_box(harness, texts["unsaved"] + {"en": "\r\n\r\nSave them before closing?",
                             "fr": "\r\n\r\nLes enregistrer avant de fermer ?"}[language], answer)
            check(sorted(b["text"].replace("&", "") for b in box["buttons"]) ==
                  sorted(texts["answers"]), f"{language}: answers {box['buttons']}")
            if answer == texts["answers"][2]:
                check(harness.probe("wait-editor", 0, expect_ok=False), f"{language}: Cancel closed")
        harness.probe("editor-gone", 10000)
        check((folder / "romList.lch").read_bytes() == saved, f"{language}: No saved")

        # A damaged list: nothing opens, and the box says why.
        (folder / "romList.lch").write_bytes(b"Korvaden, but not a list")
        harness.click(controls[112])
        expect_box(harness, windows_path(folder / "romList.lch") + texts["damaged"])
        check(harness.probe("editor-gone", 0, expect_ok=False), f"{language}: an editor opened")


FRENCH_ENV = dict(os.environ, LANG="fr_FR.UTF-8", LC_ALL="fr_FR.UTF-8")
FRENCH_REMEMBER = "M\u00e9m&oriser"
# Two DATs, one in each format, that name two images of the ROM set by size
# and CRC32; the first names "game.rom" wrongly too, after the second would.
DAT_TITLES = {"game.rom": "Game of the First DAT", "My Game.rom": "Title of the Second DAT"}


def write_dats(folder):
    """first.dat (Logiqx XML) and second.dat (ClrMamePro) in folder; their paths."""
    def rom(name):
        size, signature_at = ROMS[name]
        return size, zlib.crc32(rom_bytes(size, signature_at))
    size, crc = rom("game.rom")
    first = folder / "first.dat"
    first.write_text('<?xml version="1.0"?>\n<datafile>\n'
                     f'<game name="{DAT_TITLES["game.rom"]}"><description>'
                     f'{DAT_TITLES["game.rom"]}</description>'
                     f'<rom name="g.rom" size="{size}" crc="{crc:08x}"/></game>\n</datafile>\n')
    size, crc = rom("My Game.rom")
    second = folder / "second.dat"
    second.write_text(f'clrmamepro (\n\tname "second"\n)\n\ngame (\n\tname "{DAT_TITLES["My Game.rom"]}"\n'
                      f'\tdescription "{DAT_TITLES["My Game.rom"]}"\n'
                      f'\trom ( name m.rom size {size} crc {crc:08x} )\n)\n')
    return first, second


def list_names(folder):
    return {line["name"] for line in card_lines(folder)}


def wait_text(harness, ident, text, seconds=20):
    """The control's text once it reads text; a failure names what it read."""
    deadline = time.monotonic() + seconds
    while True:
        seen = harness.probe("text", ident)["text"]
        if seen == text:
            return
        if time.monotonic() > deadline:
            raise Failure(f"control {ident} reads {seen!r}, not {text!r}")
        time.sleep(0.2)


def scenario_dat_files(harness):
    """A run with two DAT files chosen in the file dialog, in both languages;
    remembered beside quorbel.exe only while the box says so."""
    for language, env, remember_text, written in (
            ("en", None, ENGLISH["remember"], ENGLISH["written"]),
            ("fr", FRENCH_ENV, FRENCH_REMEMBER, FRENCH_WRITTEN)):
        folder = harness.program_dir("dats-" + language)
        first, second = write_dats(folder)
        chosen = f"{windows_path(first)}; {windows_path(second)}"
        remembered = folder / REMEMBERED
        harness.start_window(folder, env)
        controls = {c["id"]: c for c in harness.probe("controls")["controls"]}
        check(controls[REMEMBER_DAT_FILES]["text"] == remember_text,
              f"{language}: remember box {controls[REMEMBER_DAT_FILES]['text']!r}")
        check(controls[DAT_FILES_BOX]["text"] == "", f"{language}: DAT files at start")

        # The dialog opens in the program folder; both files at once.
        harness.click(controls[DAT_BROWSE])
        harness.probe("file-dialog", 20000, '"first.dat" "second.dat"', timeout=60)
        wait_text(harness, DAT_FILES_BOX, chosen)
        check(not harness.probe("message-box", 1000, expect_ok=False), "the dialog stayed open")
        check(not remembered.exists(), f"{language}: remembered without being asked")

        harness.click(controls[108])
        seen = harness.probe("wait-run", written, 60000, timeout=90)
        names = list_names(folder)
        check(set(DAT_TITLES.values()) <= names, f"{language}: the names are {sorted(names)}")
        check("zork.rom" in names, f"{language}: the image no DAT names: {sorted(names)}")
        check(re.search(r"\b2 (named from DAT files|nomm\u00e9es d'apr\u00e8s)", seen["log"]),
              f"{language}: no count of the names from DAT files: {seen['log']!r}")

        # Ticked, the files are kept beside the program, and a new start shows them.
        harness.click(controls[REMEMBER_DAT_FILES])
        for _ in range(50):
            if remembered.exists():
                break
            time.sleep(0.1)
        check(remembered.read_bytes() ==
              f"{windows_path(first)}\r\n{windows_path(second)}\r\n".encode("utf-8"),
              f"{language}: remembered {remembered.read_bytes()!r}")
        harness.probe("close")
        check(harness.wait_window_gone() == 0, f"{language}: exit code after closing")
        harness.start_window(folder, env)
        check(harness.probe("text", DAT_FILES_BOX)["text"] == chosen,
              f"{language}: the new start shows {harness.probe('text', DAT_FILES_BOX)}")
        box = harness.probe("control", REMEMBER_DAT_FILES)
        check(box["checked"] == 1, f"{language}: the remember box starts unchecked")

        # Cleared while remembered: the file names none; unticked: it is gone.
        harness.click(controls[DAT_CLEAR])
        wait_text(harness, DAT_FILES_BOX, "")
        check(remembered.read_bytes() == b"", f"{language}: cleared, remembered {remembered.read_bytes()!r}")
        harness.click(box)
        for _ in range(50):
            if not remembered.exists():
                break
            time.sleep(0.1)
        check(not remembered.exists(), f"{language}: unticked, the file stays")
        harness.probe("close")
        check(harness.wait_window_gone() == 0, f"{language}: exit code after closing")

        # A remembered file that is no text: said in the log box, nothing taken or changed.
        remembered.write_bytes(b"\xe9t\xe9.dat\r\n")
        harness.start_window(folder, env)
        log = harness.probe("text", 109)["text"]
        check(REMEMBERED in log and "no UTF-8 text" in log, f"{language}: log {log!r}")
        check(harness.probe("control", REMEMBER_DAT_FILES)["checked"] == 0,
              f"{language}: an unreadable file ticks the box")
        check(harness.probe("text", DAT_FILES_BOX)["text"] == "", f"{language}: DAT files taken")
        harness.probe("close")
        check(harness.wait_window_gone() == 0, f"{language}: exit code after closing")
        check(remembered.read_bytes() == b"\xe9t\xe9.dat\r\n", f"{language}: the file changed")


def scenario_go_dat(harness):
    """/go takes /dat FILE, as often as given; without /dat, the remembered files."""
    folder = harness.program_dir("go-dat")
    first, second = write_dats(folder)
    lines = go_run(harness, folder,
                   arguments=["/dat", windows_path(first), "/go", "/dat", windows_path(second)])
    check(lines[-1] == ENGLISH["written"], f"last line {lines[-1]!r}")
    names = list_names(folder)
    check(set(DAT_TITLES.values()) <= names, f"the names are {sorted(names)}")
    check(not (folder / REMEMBERED).exists(), "/dat files were remembered")

    (folder / "romList.lch").unlink()
    (folder / REMEMBERED).write_bytes(f"{windows_path(second)}\r\n".encode("utf-8"))
    lines = go_run(harness, folder)
    names = list_names(folder)
    check(DAT_TITLES["My Game.rom"] in names and DAT_TITLES["game.rom"] not in names,
          f"with the remembered DAT, the names are {sorted(names)}")

    # A remembered file that cannot be read: the run goes without it, and
    # its log says why.
    (folder / "romList.lch").unlink()
    (folder / REMEMBERED).write_bytes(b"\xe9t\xe9.dat\r\n")
    lines = go_run(harness, folder)
    check(REMEMBERED in lines[0] and "no UTF-8 text" in lines[0], f"the log begins {lines[:2]}")
    check(lines[-1] == ENGLISH["written"], f"last line {lines[-1]!r}")
    check(not set(DAT_TITLES.values()) & list_names(folder), f"names {sorted(list_names(folder))}")
    (folder / REMEMBERED).unlink()

    # A DAT that cannot be used: no run, the log says which.
    (folder / "romList.lch").unlink()
    missing = windows_path(folder / "missing.dat")
    lines = go_run(harness, folder, arguments=["/go", "/dat", missing])
    check(any("missing.dat" in line for line in lines), f"the log does not name it: {lines}")
    check(not (folder / "romList.lch").exists(), "a run with a DAT that cannot be used wrote")


# The pictures of both windows in README, with what they show of each control.
SCREENSHOTS = Path(__file__).resolve().parents[2] / "docs" / "screenshots"
SCREENSHOT_FACTS = SCREENSHOTS / "layout.json"
UPDATE_SCREENSHOTS = "QUORBEL_UPDATE_SCREENSHOTS"


def card_drive(harness, folder, letter="e"):
    """folder as a drive of the prefix, as a card in a reader is: the
    pictures then name no folder of this machine."""
    link = Path(os.environ["QUORBEL_WINEPREFIX"]) / "dosdevices" / f"{letter}:"
    link.unlink(missing_ok=True)
    link.symlink_to(folder.resolve())
    harness.drive_links.append(link)
    return f"{letter.upper()}:\\"


def png_size(path):
    data = path.read_bytes()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path.name} is no PNG")
    return [int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")]


def shoot(harness, probe_command, name):
    """A picture of a window with its frame, and the facts of what it shows:
    title, client size, each control's class, text and place."""
    seen = harness.probe(probe_command)
    time.sleep(1)  # the last repaint
    shot = harness.artifacts / name
    subprocess.run(["import", "-frame", "-window", harness.x_window(seen["title"]), str(shot)],
                   check=True, timeout=60)
    return shot, {"title": seen["title"], "client": seen["client"][2:], "picture": png_size(shot),
                  "controls": [[c["class"], c["text"], c["rect"]] for c in seen["controls"]]}


def scenario_screenshots(harness):
    """The main window after a run with two DAT files, and the names editor
    with tidy names proposed, in English and in French, on a card seen as
    drive E:. The
    pictures in docs/screenshots must show what the program shows now: the
    facts of each (texts, places, sizes) are compared with those committed
    beside them, since Wine's pixels are not promised from one machine to the
    next. With QUORBEL_UPDATE_SCREENSHOTS=1 the pictures and facts are
    written there instead."""
    harness.start_window_manager()
    shots, facts = {}, {}
    for language, env, written in (("en", None, ENGLISH["written"]),
                                   ("fr", FRENCH_ENV, FRENCH_WRITTEN)):
        folder = harness.program_dir("shots-" + language)
        for rom, size in EDITOR_ROMS.items():
            (folder / "ROMS" / rom).write_bytes(rom_bytes(size, 0))
        write_dats(folder)
        drive = card_drive(harness, folder)
        harness.start_window(folder, env, program=drive + "quorbel.exe",
                             arguments=["/dat", drive + "first.dat", "/dat", drive + "second.dat"])
        controls = {c["id"]: c for c in harness.probe("controls")["controls"]}
        harness.click(controls[108])
        harness.probe("wait-run", written, 60000, timeout=90)
        name = f"quorbel-{language}.png"
        shots[name], facts[name] = shoot(harness, "controls", name)
        harness.click(controls[112])
        harness.probe("wait-editor", 20000, timeout=60)
        click_editor(harness, EDITOR_TIDY)
        wait_editor_status(harness, EDITOR_TEXTS[language]["proposed"].split("{}")[0])
        name = f"names-{language}.png"
        shots[name], facts[name] = shoot(harness, "editor-controls", name)
        harness.probe("editor-close")
        harness.probe("editor-gone", 10000)
        harness.probe("close")
        check(harness.wait_window_gone() == 0, f"{language}: exit code after closing")
        harness.drive_links.pop().unlink()

    for name, fact in facts.items():
        check(not re.search(r"Z:|/(work|root|tmp)/", json.dumps(fact)),
              f"{name} shows a folder of this machine: {fact}")
    if os.environ.get(UPDATE_SCREENSHOTS) == "1":
        SCREENSHOTS.mkdir(parents=True, exist_ok=True)
        for name, shot in shots.items():
            shutil.copy(shot, SCREENSHOTS / name)
        SCREENSHOT_FACTS.write_text(json.dumps(facts, indent=1, ensure_ascii=False) + "\n",
                                    encoding="utf-8")
        print(f"screenshots written: {sorted(shots)}")
        return
    committed = json.loads(SCREENSHOT_FACTS.read_text(encoding="utf-8"))
    remake = f"{UPDATE_SCREENSHOTS}=1 ctest --preset windows -R ui_wine_screenshots"
    for name, fact in facts.items():
        check(committed.get(name) == fact,
              f"docs/screenshots/{name} is not what the program shows now (see "
              f"{shots[name]}); make them again with {remake}:\n"
              f"now {json.dumps(fact, ensure_ascii=False)}\n"
              f"committed {json.dumps(committed.get(name), ensure_ascii=False)}")
        check(png_size(SCREENSHOTS / name) == fact["picture"],
              f"docs/screenshots/{name} is not the picture of its facts; {remake}")
        # Told, not checked: Wine on another machine may draw a pixel otherwise.
        differ = subprocess.run(["compare", "-metric", "AE", str(shots[name]),
                                 str(SCREENSHOTS / name), "null:"],
                                capture_output=True, text=True, timeout=60).stderr.strip()
        print(f"{name}: {differ} pixels differ from the committed picture")
    check(sorted(committed) == sorted(facts), f"pictures committed: {sorted(committed)}")


def access_key(text):
    """The letter after the single "&" of a control's text, lower case; None without one."""
    marks = [i for i, c in enumerate(text) if c == "&"]
    return text[marks[0] + 1].lower() if len(marks) == 1 else None


def focused(harness):
    return harness.probe("focus")["id"]


def press(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)


def scenario_keyboard(harness):
    """Every control of the main window in both languages: Tab visits each one
    that takes input, in the order of the rows, and back to the first; each has
    an access key of its own, which reaches it as a mouse click would."""
    harness.start_window_manager()
    tab_order = [100, 101, 102, 103, 104, 105, 106, 111, DAT_FILES_BOX, REMEMBER_DAT_FILES,
                 DAT_BROWSE, DAT_CLEAR, 107, 108, 112, 109]
    for language, env, written in (("en", None, ENGLISH["written"]),
                                   ("fr", FRENCH_ENV, FRENCH_WRITTEN)):
        folder = harness.program_dir("keys-" + language)
        harness.start_window(folder, env)
        seen = harness.probe("controls")["controls"]
        controls = {c["id"]: c for c in seen}
        harness.click(controls[100])
        expect_focus(harness, 100, f"{language}: a click in the folder box")
        visited = []
        for _ in tab_order:
            press("Tab")
            visited.append(focused(harness))
        check(visited == tab_order[1:] + tab_order[:1], f"{language}: Tab visits {visited}")
        press("shift+Tab")
        check(focused(harness) == 109, f"{language}: Shift+Tab from the folder box")

        # A label's key reaches the control after it; every control that
        # takes input has a key, or a label before it that has one.
        keys = {}
        for n, control in enumerate(seen):
            key = access_key(control["text"])
            is_label = control["class"].upper() == "STATIC"
            labelled = n > 0 and seen[n - 1]["class"].upper() == "STATIC"
            if control["id"] == 110 or (labelled and not is_label):
                continue  # the status line; a control whose label has the key
            target = seen[n + 1]["id"] if is_label else control["id"]
            check(key is not None, f"{language}: no access key in {control['text']!r}")
            check(key not in keys, f"{language}: {key!r} is the key of {keys.get(key)} and {target}")
            keys[key] = target
        check(sorted(keys.values()) == sorted(tab_order), f"{language}: keys reach {keys}")

        for key, target in keys.items():
            control = controls[target]
            before = control["checked"]
            press(f"alt+{key}")
            if target in (101, DAT_BROWSE):  # a dialog opens: Escape closes it
                harness.probe("message-box", 20000, timeout=60)
                press("Escape")
                check(not harness.probe("message-box", 3000, expect_ok=False),
                      f"{language}: Escape left the dialog of alt+{key} open")
            elif target == 108:
                harness.probe("wait-run", written, 60000, timeout=90)
            elif target == 112:  # the names editor opens, on the list just written
                harness.probe("wait-editor", 20000, timeout=60)
                harness.probe("editor-close")
                harness.probe("editor-gone", 10000)
            expect_focus(harness, target, f"{language}: alt+{key}")
            if control["class"].upper() == "BUTTON" and control["style"] & 0xF == BS_AUTOCHECKBOX:
                after = harness.probe("control", target)["checked"]
                check(after == 1 - before, f"{language}: alt+{key} left box {target} at {after}")
                press(f"alt+{key}")
                check(harness.probe("control", target)["checked"] == before,
                      f"{language}: alt+{key} again did not put box {target} back")
        check((folder / "romList.lch").is_file(), f"{language}: alt+g did not generate")
        check(not (folder / REMEMBERED).exists(), f"{language}: the remember box left its file")
        harness.probe("close")
        check(harness.wait_window_gone() == 0, f"{language}: exit code after closing")


def scenario_names_editor_timing(harness):
    """The editor on a list of 65,535 lines: how long it takes to open, and
    the longest wait for the rows of one character typed into the filter
    (figures printed, not asserted)."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
    import launcher_files
    folder = harness.program_dir("names-timing")
    count = 65535
    lines = sorted(((i % 26) + 1, 8, f"ROMS\\R{i:05d}.ROM", f"{chr(65 + i % 26)}ame {i:05d}")
                   for i in range(count))
    (folder / "romList.lch").write_bytes(launcher_files.encode_list(lines))
    harness.start_window(folder)
    opened = harness.probe("time-open", count, 60000, timeout=90)
    filtered = harness.probe("time-filter", "ame 0123", timeout=90)
    check(filtered["count"] == 10, f"filtered to {filtered['count']} rows")
    print(f"names editor on {count} lines: opened in {opened['ms']} ms; filter typed a character "
          f"at a time: longest {filtered['longest_ms']} ms per character")
    harness.probe("editor-close")
    harness.probe("editor-gone", 10000)
    harness.probe("close")
    check(harness.wait_window_gone() == 0, "exit code after closing the window")


def scenario_go_writes_without_asking(harness):
    folder = harness.program_dir("go-guard")
    old = old_list_bytes(["GONE\\A.ROM"])
    (folder / "romList.lch").write_bytes(old)
    shutil.rmtree(folder / "ROMS")
    (folder / "ROMS").mkdir()
    lines = go_run(harness, folder)
    check(lines[-1] == ENGLISH["written"], f"last line {lines[-1]!r}")
    check((folder / "romList.lch.bak").read_bytes() == old, "no backup of the old list")


def scenario_go_control_bytes(harness):
    # A path's control bytes reach the log as escapes, not as line breaks or
    # a terminal's commands; the line outside the folder scanned stays. A
    # name that Windows-1252 lacks reaches it as it is, not as "?".
    folder = harness.program_dir("go-controls")
    (folder / "romList.lch").write_bytes(
        old_list_bytes(["ROMS\\\x1b[2J\r\nWRITTEN.\n.ROM", "GONE\\A.ROM"]))
    (folder / "ROMS" / "\u0411\u043e\u0439 \u30b2\u30fc\u30e0.rom").write_bytes(b"no signature")
    # A C1 control and the controls of bidirectional text are escaped too.
    (folder / "ROMS" / "\u202emor.exe\u2066.rom").write_bytes(b"no signature")
    (folder / "ROMS" / "c\u0085\u200f\u061c.rom").write_bytes(b"no signature")
    lines = go_run(harness, folder)
    for escaped in (r"ROMS\\\u202emor.exe\u2066.rom", r"ROMS\c\x85\u200f\u061c.rom"):
        named = "rejected (no AB signature): " + escaped
        check(named in lines, f"no line {named!r} in {lines}")
    check(not any(set(line) & set("\u0085\u200f\u061c\u202e\u2066") for line in lines),
          f"a C1 or bidi control in the log: {lines}")
    named = "rejected (no AB signature): ROMS\\\u0411\u043e\u0439 \u30b2\u30fc\u30e0.rom"
    check(named in lines, f"no line {named!r} in {lines}")
    shown = r"removed from list: ROMS\\\x1b[2J\r\nWRITTEN.\n.ROM"
    check(shown in lines, f"no escaped line {shown!r} in {lines}")
    check(not any("\x1b" in line for line in lines), f"a control character in the log: {lines}")
    check("kept as they are (not looked at): 1 line outside the folder scanned" in lines,
          f"the line outside the folder scanned is not kept: {lines}")
    check(lines[-1] == ENGLISH["written"], f"last line {lines[-1]!r}")


def scenario_close_during_run(harness):
    # The close reaches the window while the run pumps its messages: the run
    # still finishes its files and the process then ends as after any close.
    folder = harness.program_dir("closing")
    harness.start_window(folder)
    harness.probe("generate-then-close")
    code = harness.wait_window_gone()
    check(code == 0, f"exit code {code}")
    check((folder / "romList.lch").is_file(), "the run did not finish its list")
    left = [p.name for p in folder.iterdir() if p.name.endswith(".tmp")]
    check(left == [], f"left half written: {left}")


def expect_long_log(lines, where):
    check(lines[-1] == ENGLISH["written"], f"{where} ends with {lines[-1]!r}")
    numbers = summary_numbers(ENGLISH_SUMMARY, lines[-2])
    check(numbers[5] == LONG_LOG_REJECTS + REJECTED, f"{where}: summary {lines[-2]!r}")
    rejects = [line for line in lines if line.startswith(NO_SIGNATURE)]
    check(len(rejects) == LONG_LOG_REJECTS + REJECTED,
          f"{where} holds {len(rejects)} of {LONG_LOG_REJECTS + REJECTED} reject lines")
    length = sum(len(line) + 2 for line in lines)
    check(length > 32767, f"{where} is only {length} characters long")


def scenario_long_log(harness):
    # A run whose log outgrows an edit box's default text limit, through "/go"
    # and through the window.
    folder = harness.program_dir("long-log")
    rejected = folder / "ROMS" / "Rejected"
    rejected.mkdir()
    for n in range(LONG_LOG_REJECTS):
        (rejected / f"BAD{n:05d}.ROM").write_bytes(bytes(2))
    expect_long_log(go_run(harness, folder), "the /go log")

    harness.start_window(folder)
    controls = {c["id"]: c for c in harness.probe("controls")["controls"]}
    harness.click(controls[108])
    seen = harness.probe("wait-run", ENGLISH["written"], 60000, timeout=90)
    check(seen["status"] == ENGLISH["ready"], f"status {seen['status']!r}")
    expect_long_log(seen["log"].split("\r\n")[:-1], "the log box")
    harness.probe("close")
    check(harness.wait_window_gone() == 0, "exit code after closing the window")


def pe_subsystem(exe):
    data = exe.read_bytes()
    header = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[header + 24 + 68:header + 24 + 70], "little")


def scenario_program_resources(harness):
    check(pe_subsystem(harness.exe) == 2, "quorbel.exe is not a GUI-subsystem program")
    seen = harness.probe("resources", windows_path(harness.exe))
    check(seen["icons"] == 0, f"{seen['icons']} icons in the program")
    # The version block as Windows itself reads it.
    check(seen["file_version"] == harness.version + ".0", f"file version {seen['file_version']!r}")
    check(seen["product_version"] == harness.version,
          f"product version {seen['product_version']!r}")
    manifest = re.sub(r"\s+", " ", seen["manifest"])
    for part in [
        f'<assemblyIdentity type="win32" name="Quorbel" version="{harness.version}.0"/>',
        'name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="*"',
        'language="*"',
        '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>',
    ]:
        check(part in manifest, f"the manifest lacks {part}")
    # Vista, 7, 10 and 8.1, and not 8.
    systems = re.findall(r'<supportedOS Id="(\{[^}]+\})"/>', manifest)
    check(systems == ["{e2011457-1546-43c5-a5fe-008deee3d3f0}",
                      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"], f"supported systems {systems}")
    check("dpiAware" not in manifest and "dpiAwareness" not in manifest,
          "the manifest declares DPI awareness")


SCENARIOS = {
    "program_resources": scenario_program_resources,
    "go_english": scenario_go_english,
    "go_french": scenario_go_french,
    "go_program_folder": scenario_go_program_folder,
    "window": scenario_window,
    "close_during_run": scenario_close_during_run,
    "long_log": scenario_long_log,
    "emptying_guard": scenario_emptying_guard,
    "go_writes_without_asking": scenario_go_writes_without_asking,
    "resized_window": scenario_resized_window,
    "unknown_arguments": scenario_unknown_arguments,
    "emptying_guard_french": scenario_emptying_guard_french,
    "tidy_names": scenario_tidy_names,
    "go_control_bytes": scenario_go_control_bytes,
    "unreadable_list_question": scenario_unreadable_list_question,
    "dat_files": scenario_dat_files,
    "go_dat": scenario_go_dat,
    "keyboard": scenario_keyboard,
    "screenshots": scenario_screenshots,
    "names_editor": scenario_names_editor,
    "names_editor_timing": scenario_names_editor_timing,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--exe", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--cli", default="")
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--version", required=True, help="the project's version, from the build")
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--tmp", default=None)
    args = parser.parse_args()
    if args.cli and not Path(args.cli).is_file():
        print(f"quorbel-cli.exe is not built: {args.cli}", file=sys.stderr)
        return 1
    wineserver("-w")  # a server left by the prefix set-up has no display
    harness = Harness(args)
    started = time.monotonic()
    try:
        SCENARIOS[args.scenario](harness)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED {args.scenario}: {failure}", file=sys.stderr)
        return 1
    finally:
        harness.close()
    print(f"passed {args.scenario} in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
