#!/usr/bin/env bash
# Installs, builds and runs every test: Xvfb for the screens (one server per test, see
# tests/isolate.sh) and the test sound server for the audio (scripts/test-sound-server.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build=${BUILD_DIR:-build}

source scripts/test-sound-server.sh
# Without the sound server the audio cases would skip and the run would pass without them.
if [ "${LU_TEST_PULSE:-}" != 1 ]; then
    echo "test.sh: the test sound server did not start (its log is above); the audio tests cannot run" >&2
    exit 1
fi

cd "$build"
# A test that fails is run once more, as a safety net: the screen, sound and web-engine tests keep
# real timing. A test that needs its second run is a fault to find, so the run ends by naming each one
# (ctest prints the second run of a test without the "n/N" counter in front).
log=$(mktemp)
rc=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2 "$@" 2>&1 | tee "$log" || rc=$?
second=$(grep -E '^ +Test +#[0-9]+: .* Passed' "$log" | sed -E 's/^ +Test +#[0-9]+: ([^ ]+) .*/\1/' | sort -u || true)
rm -f "$log"
if [ -n "$second" ]; then
    echo "Tests that needed their second run: $(echo "$second" | wc -l) ($(echo $second))"
else
    echo "Tests that needed their second run: 0"
fi
exit $rc
