#!/usr/bin/env bash
# The idle figures: CPU time and wake-ups of the program left alone on the sign-in page, on the
# schedule and minimised, each with and without a PulseAudio server, beside a bare web view window
# in the same run (bench/bench_idle.cpp, --seconds N, 40 by default), under Xvfb when there is no
# display. Extra arguments go to the benchmark, e.g. --benchmark_filter=schedule to run fewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bin=$PWD/${BUILD_DIR:-build}/bin

# The runs with a sound server use the test one; the others point the children at none.
source scripts/test-sound-server.sh
export QTWEBENGINE_DISABLE_SANDBOX=1

if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/bench_idle" "$@"
else
    "$bin/bench_idle" "$@"
fi
