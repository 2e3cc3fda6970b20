#!/usr/bin/env bash
# Renders our drawings into the pictures of the resource file. Each drawing is an SVG named after the
# picture it becomes: resources/drawings/<path>.<ext>.svg -> resources/images/<path>.<ext>
# (png, jpg or gif). The rendered pictures are committed, so the build does not need this script
# (which needs ImageMagick's SVG delegate, rsvg-convert from librsvg2-bin).
# Usage: scripts/make-images.sh [drawing.svg ...]   (all drawings when none is given)
set -euo pipefail
cd "$(dirname "$0")/.."
src=resources/drawings
dst=resources/images
if [ $# -eq 0 ]; then
    mapfile -t drawings < <(find "$src" -name '*.svg' | sort)
else
    drawings=("$@")
fi
for svg in "${drawings[@]}"; do
    rel=${svg#"$src"/}
    out="$dst/${rel%.svg}"
    mkdir -p "$(dirname "$out")"
    convert -background none -density 96 "$svg" "$out"
done
