"""The card of the power-cut test and the checks after each cut.

    power_cut.py make IMAGE                   a FAT32 card with images, a typed list and favourites
    power_cut.py after-cut IMAGE              what the repaired card holds (one word each)
    power_cut.py check IMAGE LOOP STATE CHECK LABEL
"""

import json
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import launcher_files as lf  # noqa: E402

COUNT = 300
FILES = ("romList.lch", "romList.lch.tmp", "romList.lch.bak")
RECORD = "QUORBEL.REC"
RECORD_FILES = (RECORD, RECORD + ".tmp", RECORD + ".bak")


def env(folder):
    rc = os.path.join(folder, "mtoolsrc")
    with open(rc, "w") as f:
        f.write("default_codepage=437\nmtools_skip_check=1\n")
    return dict(os.environ, MTOOLSRC=rc)


def typed(i):
    return f"Typed {i:03d}"


def make(image):
    with open(image, "wb") as f:
        f.truncate(64 * 1024 * 1024)
    subprocess.run(["mkfs.fat", "-F", "32", "--codepage=437", "-s", "1", image], check=True,
                   capture_output=True)
    with tempfile.TemporaryDirectory() as tree:
        e = env(tree)
        os.makedirs(os.path.join(tree, "ROMS"))
        for i in range(COUNT):
            with open(os.path.join(tree, "ROMS", f"G{i:05d}.ROM"), "wb") as f:
                f.write(lf.rom_image(16))
        subprocess.run(["mcopy", "-s", "-i", image, os.path.join(tree, "ROMS"), "::/"], env=e, check=True)
        lines = sorted((lf.simple_section(typed(i)), 16, f"ROMS\\G{i:05d}.ROM", typed(i)) for i in range(COUNT))
        favourites = [(f"ROMS\\G{i:05d}.ROM", 20, i, 16, typed(i)) for i in range(0, COUNT, 50)]
        for name, data in (("romList.lch", lf.encode_list(lines)),
                           ("VRAX.FAV", lf.encode_favourites(favourites, None))):
            path = os.path.join(tree, name)
            with open(path, "wb") as f:
                f.write(data)
            subprocess.run(["mcopy", "-o", "-i", image, path, "::/" + name], env=e, check=True)


def read(image, name):
    with tempfile.TemporaryDirectory() as tree:
        done = subprocess.run(["mtype", "-i", image, "::/" + name], env=env(tree), capture_output=True)
    return done.stdout if done.returncode == 0 else None


def state(data):
    """"missing", "empty", "damaged", or "typed" (a whole list that keeps the
    typed names) or "untyped" (a whole list without them)."""
    if data is None:
        return "missing"
    if not data:
        return "empty"
    try:
        lines = lf.decode_list(data)
    except Exception:  # noqa: BLE001 - any failure to read it is damage
        return "damaged"
    names = {line["name"] for line in lines}
    return "typed" if all(typed(i) in names for i in range(COUNT)) else "untyped"


def record_state(data):
    """"missing", "empty", "damaged" or "whole"."""
    if data is None:
        return "missing"
    if not data:
        return "empty"
    try:
        lf.decode_record(data)
    except (ValueError, IndexError, struct.error, UnicodeDecodeError):
        return "damaged"
    return "whole"


def disagreement(list_data, record_data):
    """Where the record and the list disagree (a line of one that the other
    lacks, or holds with another name or size), or None."""
    lines = {line["path"]: line for line in lf.decode_list(list_data, raw_paths=True)}
    record = {line["path"]: line for line in lf.decode_record(record_data)}
    if set(lines) != set(record):
        return f"paths of the list only {sorted(set(lines) - set(record))[:3]}, " \
               f"of the record only {sorted(set(record) - set(lines))[:3]}"
    for path, line in lines.items():
        kept = record[path]
        if kept["name"] != line["name"].encode("cp1252") or \
                min(-(-kept["size"] // 1024), 65535) != line["size_kib"]:
            return f"{path}: the list says {line['name']!r}, {line['size_kib']} KiB; the record " \
                   f"{kept['name']!r}, {kept['size']} bytes"
    return None


def after_cut(image):
    print(" ".join([f"{name}={state(read(image, name))}" for name in FILES] +
                   [f"{name}={record_state(read(image, name))}" for name in RECORD_FILES]))


def where(loop_text):
    events = [line for line in loop_text.splitlines() if line.startswith("run ")]
    if not events:
        return "before the first run"
    last = events[-1].split()
    return f"during run {last[1]}" if last[2] == "start" else f"after run {last[1]}"


def check(image, loop, state_file, check_file, label):
    with open(loop, errors="replace") as f:
        fell = where(f.read())
    with open(state_file) as f:
        before = f.read().strip()
    with open(check_file, errors="replace") as f:
        out = f.read()
    failures = []
    report = None
    for line in out.splitlines():
        if line.startswith("{"):
            report = json.loads(line)
    if report is None:
        failures.append("the run after the cut printed no report: " + out[-500:])
    elif report["exit_code"] != 0:
        failures.append(f"the run after the cut ended with {report['exit_code']}: {report['error']}")
    restored = [entry["text"] for entry in (report or {}).get("log", []) if entry["kind"] == "restored"]
    after = state(read(image, "romList.lch"))
    if after != "typed":
        failures.append(f"after the next run romList.lch is {after}")
    record = read(image, RECORD)
    if record_state(record) != "whole":
        failures.append(f"after the next run {RECORD} is {record_state(record)}")
    elif after == "typed" and (differs := disagreement(read(image, "romList.lch"), record)):
        failures.append(f"after the next run the list and {RECORD} disagree: {differs}")
    list_state = before.split()[0].split("=")[1]
    if list_state != "typed" and not restored:
        failures.append(f"romList.lch was {list_state} after the cut and the next run did not restore it")
    print(f"{label}, {fell}: {before}; next run: {'; '.join(restored) or 'nothing to restore'}"
          + ("" if not failures else " FAILED: " + "; ".join(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2])
    elif command == "after-cut":
        after_cut(sys.argv[2])
    else:
        sys.exit(check(*sys.argv[2:7]))
