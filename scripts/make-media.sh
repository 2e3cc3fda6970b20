#!/usr/bin/env bash
# Makes the sample preview videos of the local service (WebM: VP8 video from GStreamer's test
# patterns, Vorbis audio of a steady tone) into the folder given, skipping files that exist.
# Usage: scripts/make-media.sh <folder>
set -euo pipefail
out=${1:?usage: make-media.sh <folder>}
mkdir -p "$out"

# make <file> <seconds> <video pattern> <tone Hz> [<width> <height> <video bits per second>]
make() {
    local file=$out/$1 seconds=$2 pattern=$3 freq=$4 width=${5:-480} height=${6:-270} bitrate=${7:-256000}
    [ -s "$file" ] && return 0
    local tmp
    tmp=$(mktemp "$out/.making.XXXXXX")
    gst-launch-1.0 -q \
        videotestsrc num-buffers=$((seconds * 15)) pattern="$pattern" \
        ! video/x-raw,width="$width",height="$height",framerate=15/1 \
        ! vp8enc deadline=1 cpu-used=8 target-bitrate="$bitrate" ! webmmux name=mux \
        ! filesink location="$tmp" \
        audiotestsrc num-buffers=$((seconds * 10)) samplesperbuffer=2205 freq="$freq" volume=0.3 \
        ! audio/x-raw,rate=22050,channels=1 ! vorbisenc ! mux.
    chmod 644 "$tmp"
    mv "$tmp" "$file"
}

# The previews of the sample lessons.
make hello-friends.webm 30 smpte 440
make my-family.webm 30 ball 523
make colours.webm 30 pinwheel 659
make animals.webm 30 bar 587
# For the tests: a short solid red video and a long solid blue one.
make short-red.webm 3 red 880
make long-blue.webm 40 blue 330
# For the tests at a network's pace: noise, so that the bytes follow the bit rate, and the index at
# the file's end as in every file here. A short one of 1.4 MB and a larger one of 8.7 MB (by hand).
make snow-short.webm 4 snow 440 480 270 2400000
make snow-large.webm 8 snow 523 640 360 8000000
