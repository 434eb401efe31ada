#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what clang-format makes of
# it with the committed .clang-format, and names the files that differ. Fix
# with: clang-format -i $(git ls-files '*.cpp' '*.h')
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! git ls-files -z '*.cpp' '*.h' |
    xargs -0 -P "$(nproc)" -n 8 clang-format --dry-run --Werror 2>"$report"; then
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error.*/not formatted: \1/p' "$report" | sort -u >&2
  exit 1
fi
echo "every source formatted"
