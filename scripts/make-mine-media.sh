#!/usr/bin/env bash
# Makes the personal centre's sample pictures of the local service into the folder given, skipping
# files that exist: the student's head picture and the covers of the class records.
# Usage: scripts/make-mine-media.sh <folder>
set -euo pipefail
out=${1:?usage: make-mine-media.sh <folder>}
mkdir -p "$out"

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

picture portrait.png 192 192 circular
picture cover-colours.png 943 530 checkers-8
picture cover-shapes.png 943 530 zone-plate
