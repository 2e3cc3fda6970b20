# The test sound server, sourced by the scripts that run the program's tests and benchmarks: one
# PulseAudio daemon of its own with two null sinks:
#   lu_speaker   the default output; a test records its monitor to hear what the program played;
#   lu_mic_sink  whose monitor, remapped as the source lu_mic, is the default input, so that a test
#                plays a tone into the microphone with `paplay -d lu_mic_sink`.
# PULSE_SERVER points at it and LU_TEST_PULSE=1 is exported when it runs. The daemon is stopped by its
# process id when the sourcing script ends, whatever way it ends.
export PULSE_RUNTIME_PATH=$(mktemp -d /tmp/lu-pulse.XXXXXX)
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
pulse_pid=""
keeper_pids=()
stop_pulse() {
    for pid in "${keeper_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [ -n "$pulse_pid" ]; then
        kill "$pulse_pid" 2>/dev/null || true
        for _ in $(seq 1 100); do kill -0 "$pulse_pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pulse_pid" 2>/dev/null || true
        wait "$pulse_pid" 2>/dev/null || true
    fi
    rm -rf "$PULSE_RUNTIME_PATH"
}
trap stop_pulse EXIT

# Started in the foreground of a background job (not -D), so that $! is the daemon itself.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false --disallow-exit --log-target=stderr \
    --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" \
    --load="module-null-sink sink_name=lu_speaker sink_properties=device.description=LuSpeaker" \
    --load="module-null-sink sink_name=lu_mic_sink sink_properties=device.description=LuMicrophoneFeed" \
    2>"$PULSE_RUNTIME_PATH/daemon.log" &
pulse_pid=$!
for _ in $(seq 1 200); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.05
done
if pactl info >/dev/null 2>&1; then
    pactl load-module module-remap-source master=lu_mic_sink.monitor source_name=lu_mic \
        source_properties=device.description=LuMicrophone >/dev/null
    pactl set-default-sink lu_speaker
    pactl set-default-source lu_mic
    # A silent low-latency stream keeps each sink running in 20 ms steps; idle, a null sink runs with
    # two seconds of latency, its monitor delivers sound in bursts that long and players stall.
    for sink in lu_mic_sink lu_speaker; do
        pacat --playback --device=$sink --format=s16le --rate=16000 --channels=1 --raw --latency-msec=20 \
            </dev/zero >/dev/null 2>&1 &
        keeper_pids+=($!)
    done
    # The first recording after the daemon's start waits about two seconds for its first sound; take
    # that wait here rather than in a test.
    timeout 10 parec --device=lu_mic --format=s16le --rate=16000 --channels=1 --raw --latency-msec=20 2>/dev/null |
        head -c 3200 >/dev/null || true
    export LU_TEST_PULSE=1
else
    echo "pulseaudio did not start; its log:" >&2
    cat "$PULSE_RUNTIME_PATH/daemon.log" >&2 || true
fi

