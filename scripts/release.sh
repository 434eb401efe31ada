#!/usr/bin/env bash
# Makes the two packages of a release in build/packages: the Debian package
# of quorbel-cli (release preset) and the ZIP of quorbel.exe and
# quorbel-cli.exe for Windows (windows preset). The build's progress goes to
# standard error; standard output gets the two file names, one a line.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# The windows preset also configures its tests: googletest's sources,
# python3 and xvfb-run.
ensure_packages g++ cmake ninja-build help2man dpkg-dev g++-mingw-w64-x86-64-posix \
  $native_libraries $windows_libraries \
  googletest python3 xvfb >&2

exec 3>&1 1>&2
jobs=$(nproc)
packages=build/packages
rm -rf "$packages"

for pair in release:deb windows:zip; do
  preset=${pair%%:*}
  echo "=== $preset: configure, build and package"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  cpack --preset "${pair##*:}"
done
rm -rf "$packages/_CPack_Packages"

made=("$packages"/*.deb "$packages"/*.zip)
for file in "${made[@]}"; do
  [ -f "$file" ] || { echo "release: no package $file" >&2; exit 1; }
done
printf '%s\n' "${made[@]}" >&3
