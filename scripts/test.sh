#!/usr/bin/env bash
# Installs, builds and runs every test: Xvfb for the screens, a PulseAudio daemon with a null sink
# and a virtual microphone for the audio.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build=${BUILD_DIR:-build}

export PULSE_RUNTIME_PATH=$(mktemp -d /tmp/lu-pulse.XXXXXX)
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
pulseaudio -D --exit-idle-time=-1 -n --system=false --disallow-exit \
    --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" \
    --load="module-null-sink sink_name=lu_sink" >/dev/null 2>&1 || echo "pulseaudio did not start; audio tests may skip"
pactl load-module module-remap-source master=lu_sink.monitor source_name=lu_mic >/dev/null 2>&1 || true
pactl set-default-source lu_mic >/dev/null 2>&1 || true
trap 'pactl exit >/dev/null 2>&1 || true; rm -rf "$PULSE_RUNTIME_PATH"' EXIT

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
