#!/usr/bin/env bash
# The window program's log box under Wine on a virtual display: a run's
# appends of 65,535 lines (bench/log_box_bench.cpp), in a Windows build of its
# own. Arguments go to the benchmark: [LINES] [--each].
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth $windows_libraries

dir=build/windows-bench
cmake --preset windows -B "$dir" -DQUORBEL_TESTS=OFF -DQUORBEL_BENCH=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target log_box_bench
QUORBEL_WINEPREFIX="$PWD/$dir/wineprefix" xvfb-run -a -s "-screen 0 1024x768x24" \
  scripts/wine-run "$dir/bench/log_box_bench.exe" "$@"
