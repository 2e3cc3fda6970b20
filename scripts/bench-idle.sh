#!/usr/bin/env bash
# The idle figures: CPU time and wake-ups of the program left alone on the sign-in page, on the
# schedule and minimised, each with and without a PulseAudio server, beside a bare web view window
# in the same run (bench/bench_idle.cpp, --seconds N, 40 by default), under Xvfb when there is no
# display. Extra arguments go to the benchmark, e.g. --benchmark_filter=schedule to run fewer.
set -euo pipefail
source "$(dirname "$0")/bench-env.sh"
# The runs with a sound server use the test one; the others point the children at none.
on_display "$bin/bench_idle" "$@"
