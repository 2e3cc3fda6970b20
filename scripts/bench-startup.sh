#!/usr/bin/env bash
# The start-up figure: from the start of the process to its window on the screen, the program
# (and the program with every page made before its window, as it started before) beside a bare
# web view window and a bare widget window started the same way, round after round
# (bench/bench_startup.cpp, --rounds N, 11 by default; medians), first start and with a saved
# sign-in, under Xvfb when there is no display. Extra arguments go to the benchmark, e.g.
# --benchmark_filter=signed_in:0 to run fewer.
set -euo pipefail
source "$(dirname "$0")/bench-env.sh"
on_display "$bin/bench_startup" "$@"
