#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need. Safe to run again.
set -euo pipefail
packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qtbase5-dev qtwebengine5-dev libqt5websockets5-dev libqt5webchannel5-dev qtmultimedia5-dev
    libqt5multimedia5-plugins libqt5svg5-dev qttranslations5-l10n
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-pulseaudio
    libqrencode-dev libpulse-dev libmp3lame-dev libsodium-dev libcpp-httplib-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool imagemagick pulseaudio pulseaudio-utils lame
    fonts-noto-cjk fonts-dejavu-core zbar-tools mpg123 sox iputils-ping iproute2
    lame gstreamer1.0-tools dbus openssl clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
