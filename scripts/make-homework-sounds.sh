#!/usr/bin/env bash
# Generates the sound that ships beside the program for the homework: the "your turn" chime that
# announces the student's answer, two notes of its own pitch (2200 Hz, then 2600 Hz), as MP3.
# Usage: make-homework-sounds.sh <output folder>
set -euo pipefail
out=${1:?usage: make-homework-sounds.sh <folder>}
mkdir -p "$out"
target=$out/Lu_Its_Your_Turn.mp3
work=$(mktemp -d "$out/.turn.XXXXXX")
trap 'rm -rf "$work"' EXIT
for hz in 2200 2600; do
    sox -n -r 16000 -c 1 -b 16 -e signed-integer "$work/$hz.wav" synth 0.4 sine "$hz" vol 0.5 fade t 0.02 0.4 0.05
done
sox "$work/2200.wav" "$work/2600.wav" "$work/turn.wav"
tmp=$(mktemp "$out/.turn.XXXXXX")
lame --quiet -m m -V 4 "$work/turn.wav" "$tmp"
chmod 644 "$tmp"
mv -f "$tmp" "$target"
