#!/usr/bin/env bash
# Measures the time from the end of a homework recording to the result page with its score
# (bench/bench_homework_result.cpp: median and worst of 20 recordings, beside the capture's own
# results), on the test sound server and under Xvfb when there is no display. Extra arguments go to
# the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bench=$PWD/${BUILD_DIR:-build}/bin/bench_homework_result

source scripts/test-sound-server.sh

if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bench" "$@"
else
    "$bench" "$@"
fi
