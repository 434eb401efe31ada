#!/usr/bin/env bash
# Every test of the project: the native suite, the same suite under
# AddressSanitizer and UBSan, quorbel-cli on real vfat cards in a virtual
# machine, the Windows build under Wine (the window program under Xvfb), the
# release command and its two packages, and each fuzz target for a short
# while.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

ensure_packages g++ cmake ninja-build libgtest-dev googletest libbenchmark-dev python3 clang-format \
  $native_libraries $windows_libraries \
  clang libclang-rt-14-dev dosfstools mtools fuse fusefat \
  g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool imagemagick openbox \
  help2man man-db dpkg-dev lintian libreoffice-calc

jobs=$(nproc)
# CI kills the crash-consistency runs fewer times than a developer's run does.
if [ "${CI:-}" = true ]; then
  export QUORBEL_CRASH_KILLS="${QUORBEL_CRASH_KILLS:-30}"
fi
start=$(date +%s)

run_suite() {
  local preset=$1
  echo "=== $preset: configure and build"
  cmake --preset "$preset" -DQUORBEL_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
}

run_suite debug
run_suite asan
tests/vfat/run.sh
run_suite windows

echo "=== packages: the release command, then its two packages"
made=$(scripts/release.sh)
mapfile -t packages <<<"$made"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
QUORBEL_WINEPREFIX="$PWD/build/package-tests/wineprefix" xvfb-run -a -s "-screen 0 1024x768x24" \
  python3 tests/packaging/packages_test.py --version "$version" "${packages[@]}"

# Every step runs: a step that cannot start fails the whole command.
echo "=== fuzz targets, ${QUORBEL_FUZZ_SECONDS:-30} s each"
bash fuzz/run.sh "${QUORBEL_FUZZ_SECONDS:-30}"

echo "=== all tests passed in $(( $(date +%s) - start )) s"
