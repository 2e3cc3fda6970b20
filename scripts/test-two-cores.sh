#!/usr/bin/env bash
# Runs the whole suite N times in a row pinned to two processors (CORES, default the last two), the
# way a small CI machine runs it, and prints each run's time and the tests that needed their second
# run. Builds once first, unpinned; BUILD_DIR as for scripts/test.sh. Exits non-zero when a run
# failed or any test needed its second run.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
last=$(($(nproc) - 1))
cores=${CORES:-$((last > 0 ? last - 1 : 0)),$last}
bash scripts/setup.sh && bash scripts/build.sh || exit 1
logdir=${LOGDIR:-$(mktemp -d /tmp/lu-two-cores.XXXXXX)}
summary=()
status=0
for i in $(seq 1 "$runs"); do
    start=$(date +%s)
    taskset -c "$cores" bash scripts/test.sh >"$logdir/run-$i.log" 2>&1
    rc=$?
    secs=$(($(date +%s) - start))
    line=$(grep '^Tests that needed their second run:' "$logdir/run-$i.log" | tail -n1)
    summary+=("run $i: exit $rc, $((secs / 60)) m $((secs % 60)) s; ${line:-no summary}")
    echo "${summary[-1]}"
    if [ $rc -ne 0 ] || ! grep -q 'second run: 0$' <<<"$line"; then status=1; fi
done
echo "cores $cores, logs in $logdir"
printf '%s\n' "${summary[@]}"
exit $status
