#!/usr/bin/env bash
# Builds quorbel-cli (release), makes a demo SD card under build/demo-card,
# previews and then runs a generation on it, and shows the two files written.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

ensure_packages g++ cmake ninja-build python3 $native_libraries

cmake --preset release >/dev/null
cmake --build --preset release --target quorbel-cli
cli="$PWD/build/release/src/cli/quorbel-cli"
card="$PWD/build/demo-card"

python3 scripts/make_demo_card.py "$card"
echo
echo "=== The card"
(cd "$card" && find . -type f | sort)

step() { echo; echo "=== $*"; "$@"; }

step "$cli" --root "$card" --preview
step "$cli" --root "$card"
step "$cli" show "$card/romList.lch"
step "$cli" show "$card/VRAX.FAV"
