#!/usr/bin/env bash
# Installs, builds and starts the program. Without a LuServer.ini in the working folder the program
# uses its built-in endpoints on 127.0.0.1:18080, where this script starts the local stand-in of the
# teaching service with sample data (LU_SERVICE_ARGS: more options of lu-local-service, such as a
# slow network's pace). Without a display the program runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bin=$PWD/${BUILD_DIR:-build}/bin
work=${LU_WORK_DIR:-$PWD/run}
mkdir -p "$work"
service=""
if [ ! -f "$work/LuServer.ini" ]; then
    # shellcheck disable=SC2086 # the options are words of their own
    "$bin/lu-local-service" --port 18080 ${LU_SERVICE_ARGS:-} &
    service=$!
fi
trap '[ -z "$service" ] || kill "$service" 2>/dev/null || true' EXIT
cd "$work"
# The web engine's sandbox refuses to start for root; an ordinary user keeps it.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/Quillmate-student"
else
    "$bin/Quillmate-student"
fi
