#!/usr/bin/env bash
# Builds the fuzz targets and runs each of them for SECONDS, all at once, on a
# working copy of its seeds. A crash, a broken property, a leak or a hang of
# over 10 s fails the run; the input that caused it is kept in the build
# folder's fuzz-artifacts/ and named in the output.
#   fuzz/run.sh SECONDS        (QUORBEL_FUZZ_BUILD: build folder, default build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS}
build=${QUORBEL_FUZZ_BUILD:-build/fuzz}

cmake --preset fuzz -B "$build" -DQUORBEL_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz_targets
# The targets as fuzz/CMakeLists.txt lists them.
mapfile -t targets <"$build/fuzz/targets.txt"
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz/targets.txt" >&2
  exit 1
fi

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
pids=()
for t in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$t" ]; then
    echo "fuzz_$t: no seeds in fuzz/corpus/$t" >&2
    exit 1
  fi
  work="$build/fuzz-corpus/$t"
  mkdir -p "$work"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work" "fuzz/corpus/$t" \
    >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$t.log")
    echo "fuzz_$t: ${runs:-?} runs in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz_$t: FINDING (log: $build/fuzz-$t.log)"
    grep -E 'ERROR|property broken|SUMMARY|Test unit written' "$build/fuzz-$t.log" | head -20 || true
  fi
done
exit $failed
