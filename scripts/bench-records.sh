#!/usr/bin/env bash
# The class records page figures (bench/bench_minerecords.cpp): build, paint and delete of 50, 100
# and 500 records with the event loop running, under an X server of 1920 x 1080 (Xvfb when there is
# no display). Extra arguments go to the benchmark, e.g. --benchmark_repetitions=5.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bin=$PWD/${BUILD_DIR:-build}/bin

if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/bench_minerecords" "$@"
else
    "$bin/bench_minerecords" "$@"
fi
