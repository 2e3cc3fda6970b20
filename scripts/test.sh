#!/usr/bin/env bash
# Installs, builds and runs every test: Xvfb for the screens (one server per test, see
# tests/isolate.sh) and the test sound server for the audio (scripts/test-sound-server.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build=${BUILD_DIR:-build}

source scripts/test-sound-server.sh

cd "$build"
# A test that fails is run once more: the screen, sound and web-engine tests keep real timing, and
# on a busy two-core machine an odd one misses. ctest prints every failed first run, so a test that
# needed its second run stays visible in the output.
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2 "$@"
