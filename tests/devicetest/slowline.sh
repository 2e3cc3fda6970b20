#!/usr/bin/env bash
# Runs a command in a network namespace of its own whose loopback is a slow line: 256 kbit/s through
# a token bucket that holds up to 150 ms of traffic, so that connections wait behind whatever else
# is sent. The command finds LU_SLOW_LINE=1 when the line is in place; where user namespaces or tc
# are not available it runs on the ordinary loopback without it.
set -u
if command -v tc >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 && unshare -rn true 2>/dev/null; then
    exec unshare -rn bash -c '
        if ip link set lo up && ip link set lo mtu 1500 &&
            tc qdisc add dev lo root tbf rate 256kbit burst 1600 latency 150ms; then
            export LU_SLOW_LINE=1
        fi
        exec "$@"' slowline "$@"
fi
exec "$@"
