#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (into ${FUZZ_BUILD_DIR:-build-fuzz}) and runs each
# for a given time, or a given number of executions, on a working copy of its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]    (default: 60 seconds, every target)
#        RUNS=10000000 scripts/fuzz.sh 0 [TARGET...] runs each target that many times instead
#        WORKERS=4 ...  runs that many processes of each target side by side on one corpus (libFuzzer's
#                       -jobs); RUNS is then the total, shared out among them, and each writes a log of
#                       its own (fuzz-<n>.log in the build folder)
# A crash leaves its input as crash-* in the build folder; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_classroom_frame fuzz_reply_envelope fuzz_xml)
build=${FUZZ_BUILD_DIR:-build-fuzz}

CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# Leaks inside Qt that the targets reach are listed (and explained) in fuzz/lsan.supp.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
status=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/${target#fuzz_}"
    mkdir -p "$corpus"
    cp -n fuzz/corpus/"${target#fuzz_}"/* "$corpus"/ 2>/dev/null || true
    workers=${WORKERS:-1}
    limit=(-max_total_time="$seconds")
    [ -z "${RUNS:-}" ] || limit=(-runs="$(((RUNS + workers - 1) / workers))")
    [ "$workers" -le 1 ] || limit+=(-jobs="$workers" -workers="$workers")
    echo "== $target ${limit[*]}"
    rm -f "$build"/fuzz-*.log
    if ! (cd "$build" && ./"$target" "${limit[@]}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 "corpus/${target#fuzz_}" 2>"$target.log"); then
        status=1
    fi
    logs=("$build/$target.log")
    [ "$workers" -le 1 ] || logs=("$build"/fuzz-*.log)
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs|ERROR|invariant failed" \
        "${logs[@]}" || true
done
exit $status
