#!/usr/bin/env bash
# The benchmarks: the bench build (release with the benchmarks), then whole
# runs of quorbel-cli on generated trees of 1,024, 8,192 and 32,768 images
# against the floors. The table is left in build/bench/bench/whole_run.txt;
# then the names round trip on a list of 65,535 lines
# (build/bench/bench/names_round_trip.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages g++ cmake ninja-build libbenchmark-dev python3 findutils time $native_libraries

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
python3 bench/whole_run.py --cli build/bench/src/cli/quorbel-cli --floor build/bench/bench/read_floor \
  --work build/bench/bench "$@"
python3 bench/names_round_trip.py --cli build/bench/src/cli/quorbel-cli --work build/bench/bench
