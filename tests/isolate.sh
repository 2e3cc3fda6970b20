#!/usr/bin/env bash
# Runs one test in a world of its own: fresh HOME, XDG folders, TMPDIR and working folder.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/lu-test.XXXXXX")
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/tmp" "$root/work" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
export TZ="${TZ:-UTC}" LANG=C.UTF-8 LC_ALL=C.UTF-8 no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
export LU_TEST_ROOT="$root"
cd "$root/work" || exit 1
"$@"
rc=$?
[ -n "${LU_KEEP_TEST_ROOT:-}" ] || rm -rf "$root"
exit $rc
