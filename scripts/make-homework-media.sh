#!/usr/bin/env bash
# Makes the sample homework of the local service into the folder given, skipping files that exist:
# the question and model-answer clips (MP3, each a tone of its own pitch so that a listener can tell
# which one plays, with lengths like spoken ones), the question pictures, the lesson's cover and
# group pictures and the classmates' head pictures.
# Usage: scripts/make-homework-media.sh <folder>
set -euo pipefail
out=${1:?usage: make-homework-media.sh <folder>}
mkdir -p "$out"

# clip <file> <seconds> <Hz>: a tone that rises and falls like a spoken phrase, as a 16 kHz MP3.
clip() {
    local file=$out/$1 seconds=$2 hz=$3
    [ -s "$file" ] && return 0
    local wav tmp
    wav=$(mktemp "$out/.clip.XXXXXX.wav")
    tmp=$(mktemp "$out/.making.XXXXXX")
    sox -n -r 16000 -c 1 -b 16 -e signed-integer "$wav" synth "$seconds" sine "$hz" \
        tremolo 3 40 vol 0.6 fade t 0.05 "$seconds" 0.1
    lame --quiet -m m -V 4 "$wav" "$tmp"
    rm -f "$wav"
    chmod 644 "$tmp"
    mv "$tmp" "$file"
}

# picture <file> <width> <height> <pattern>: one frame of a GStreamer test pattern as PNG.
picture() {
    local file=$out/$1 width=$2 height=$3 pattern=$4
    [ -s "$file" ] && return 0
    local tmp
    tmp=$(mktemp "$out/.making.XXXXXX")
    gst-launch-1.0 -q videotestsrc num-buffers=1 pattern="$pattern" \
        ! video/x-raw,width="$width",height="$height" ! pngenc ! filesink location="$tmp"
    chmod 644 "$tmp"
    mv "$tmp" "$file"
}

# Question 1: a question of 1.5 s and a one-word answer of 1.0 s; question 2: a question of 2.0 s
# and a sentence of 2.4 s. Recording times follow from the answers: 1 s and 3 s.
clip question1.mp3 1.5 520
clip answer1.mp3 1.0 680
clip question2.mp3 2.0 820
clip answer2.mp3 2.4 980
# A classmate's finished work.
clip classmate-work.mp3 3.0 440

picture question1.png 634 356 pinwheel
picture question2.png 634 356 ball
picture cover.png 943 530 circular
picture group.png 943 185 gradient
picture head-lily.png 98 98 red
picture head-sam.png 98 98 green
