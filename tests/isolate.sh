#!/usr/bin/env bash
# Runs one test in a world of its own: fresh HOME, XDG folders, TMPDIR and working folder, and an X
# server of its own, so that tests running side by side never see each other's windows.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/lu-test.XXXXXX")
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/tmp" "$root/work" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
export TZ="${TZ:-UTC}" LANG=C.UTF-8 LC_ALL=C.UTF-8 no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
export LU_TEST_ROOT="$root"

xvfb=""
if [ "${LU_TEST_DISPLAY:-own}" = own ] && command -v Xvfb >/dev/null 2>&1; then
    # -displayfd lets the server pick a free display number itself, which is race-free. A server
    # that is not answering once it has said its number (it can fail while it starts on a loaded
    # machine) is started again, so that the test never runs against a display that is not there.
    # -noreset: the probe below is the first client, and its leaving must not reset the server.
    for attempt in 1 2 3; do
        rm -f "$root/display"
        Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$root/display" 2>>"$root/xvfb.log" &
        xvfb=$!
        for _ in $(seq 1 200); do
            [ -s "$root/display" ] && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.05
        done
        export DISPLAY=":$(head -n1 "$root/display" 2>/dev/null)"
        for _ in $(seq 1 100); do
            xdpyinfo >/dev/null 2>&1 && break 2
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        echo "isolate.sh: X server $DISPLAY did not answer (attempt $attempt):" >&2
        cat "$root/xvfb.log" >&2
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
        xvfb=""
    done
fi

cd "$root/work" || exit 1
"$@"
rc=$?
[ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
[ -n "${LU_KEEP_TEST_ROOT:-}" ] || rm -rf "$root"
exit $rc
