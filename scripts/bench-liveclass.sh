#!/usr/bin/env bash
# The live-class figures: message times between the classroom socket and the courseware page
# (bench/bench_liveclass.cpp: 1,000 page turns and 1,000 bridge messages), the memory, CPU time and
# wake-ups of a class beside a bare web view window of the same size showing the same page, with the
# test camera on and off, per process tree and per thread (bench/bench_liveclass_memory.cpp,
# --seconds N, 60 by default), and the memory of a class through a flood of page turns and after it
# (bench/bench_pageturn_flood.cpp: 1,000 turns a second for 30 s, then 60 s), on the test sound server
# and under Xvfb when there is no display. Extra arguments go to the memory benchmark.
set -euo pipefail
source "$(dirname "$0")/bench-env.sh"
on_display "$bin/bench_liveclass"
on_display "$bin/bench_liveclass_memory" "$@"
on_display "$bin/bench_pageturn_flood"
