#!/usr/bin/env bash
# Builds and runs the soak of the classroom connection in a folder and on a display of its own.
# Usage: scripts/soak.sh [MINUTES] [DISCONNECTS]    (default: 30 minutes, 200 disconnects)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${BUILD_DIR:-build}
bash tests/isolate.sh "$PWD/$build/bin/soak_classroom" --minutes "${1:-30}" --disconnects "${2:-200}"
