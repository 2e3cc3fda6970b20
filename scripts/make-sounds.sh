#!/usr/bin/env bash
# Generates the classroom sound effects and the device test's sound with sox: short tones, each at a frequency of its own, so
# that a listener (or a test) can tell which effect played. 16 kHz mono 16-bit WAV.
# Usage: make-sounds.sh [output folder]   (default: resources/sounds beside this script's repo)
set -euo pipefail
out=${1:-"$(dirname "$0")/../resources/sounds"}
mkdir -p "$out"
# number file frequency(Hz)
effects=(
    "1 Lu_Answer_Reveal_Sound.wav 450"
    "2 Lu_Bubble_Blast_Sound.wav 600"
    "3 Lu_Bubble_Shrink_Sound.wav 750"
    "4 Lu_Count_Down_Sound.wav 900"
    "5 Lu_Good_Job_Sound.wav 1050"
    "6 Lu_Nice_Try_Sound.wav 1200"
    "7 Lu_Right_Choice_Sound.wav 1350"
    "8 Lu_Wrong_Choice_Sound.wav 1500"
    "9 Lu_Diamonds_Sound.wav 1650"
    "10 Lu_Speek_Loudly.wav 1800"
    "11 Lu_Make_The_Choice.wav 1950"
)
for entry in "${effects[@]}"; do
    read -r _ file hz <<<"$entry"
    target="$out/$file"
    tmp="$target.tmp.wav"
    sox -n -r 16000 -c 1 -b 16 -e signed-integer "$tmp" synth 0.8 sine "$hz" vol 0.5 fade t 0.02 0.8 0.05
    mv -f "$tmp" "$target"
done
# The device test's sound, looped by the speaker test: a 700 Hz tone of one second and a short pause,
# so that a listener hears it beep.
tmp="$out/Lu_DT.wav.tmp.wav"
sox -n -r 16000 -c 1 -b 16 -e signed-integer "$tmp" synth 1.0 sine 700 vol 0.5 fade t 0.02 1.0 0.05 pad 0 0.3
mv -f "$tmp" "$out/Lu_DT.wav"
