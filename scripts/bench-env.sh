# Sourced by the benchmark scripts that start the program: installs and builds, sets `bin` to the
# build's programs, starts the test sound server (PulseAudio of its own) and defines `on_display`,
# which runs a command under an X server of 1920 x 1080 (Xvfb when there is no display).
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh
bin=$PWD/${BUILD_DIR:-build}/bin

source scripts/test-sound-server.sh
export QTWEBENGINE_DISABLE_SANDBOX=1

on_display() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
    else
        "$@"
    fi
}
