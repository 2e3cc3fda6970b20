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
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
