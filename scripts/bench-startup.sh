#!/usr/bin/env bash
# The start-up figure: from the start of the process to its window on the screen, the program
# (and the program with every page made before its window, as it started before) beside a bare
# web view window and a bare widget window started the same way, round after round
# (bench/bench_startup.cpp, --rounds N, 11 by default; medians), first start and with a saved
# sign-in, under Xvfb when there is no display. Extra arguments go to the benchmark, e.g.
# --benchmark_filter=signed_in:0 to run fewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bin=$PWD/${BUILD_DIR:-build}/bin

# The program connects to the sound server as it starts, as it would on a desktop.
source scripts/test-sound-server.sh
export QTWEBENGINE_DISABLE_SANDBOX=1

if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/bench_startup" "$@"
else
    "$bin/bench_startup" "$@"
fi
