#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a higher layer.

The layers, lowest first; a folder may include its own headers and those of
the layers below it. The two programs stand side by side and include neither
each other nor anything above them. Test helpers (tests/support) are for
tests only, and windows.h for the OS layer and the window program.
"""
import pathlib
import re
import sys

LAYERS = ["common", "platform", "formats", "scan", "dat", "list_builder", ("frontend", "names"), ("window", "cli")]
RANK = {}
for rank, layer in enumerate(LAYERS):
    for name in (layer if isinstance(layer, tuple) else (layer,)):
        RANK[name] = rank
WINDOWS_H = {"platform", "window"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def problems(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in RANK:
            yield f"{path.relative_to(src.parent)}: folder {folder} is not a layer"
            continue
        is_test = path.stem.endswith("_test")
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            where = f"{path.relative_to(src.parent)}:{number}"
            if kind == "<":
                if header.lower() == "windows.h" and folder not in WINDOWS_H:
                    yield f"{where}: windows.h outside src/platform and src/window"
                continue
            top = header.split("/", 1)[0]
            if top == "support":
                if not is_test:
                    yield f"{where}: test helper {header} in a non-test source"
            elif top in RANK:
                if top != folder and RANK[top] >= RANK[folder]:
                    yield f"{where}: {folder} includes {header} of a layer at or above it"
            else:
                yield f"{where}: {header} is not under a layer folder"


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = list(problems(root / "src"))
    for problem in found:
        print(problem)
    print(f"layers: {len(found)} wrong include(s)" if found else "layers: every include points down")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
