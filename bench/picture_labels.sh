#!/usr/bin/env bash
# Big pictures as labels: an 8000x6000 PNG and a 6000x4000 JPEG dropped on
# a 58 x 40 mm roll (the agent writes to /dev/null) against vipsthumbnail
# making a 464x320 picture of the same file, whole processes side by side.
# usage: bench/picture_labels.sh AGENT [BASELINE_AGENT]
set -euo pipefail
agent=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Smooth colour bands: the PNG stays under the 64 MB drop limit.
vips sines a.v 8000 6000 --hfreq 7 --vfreq 5 && vips linear a.v a2.v 120 128 && vips cast a2.v a8.v uchar
vips sines b.v 8000 6000 --hfreq 3 --vfreq 11 && vips linear b.v b2.v 120 128 && vips cast b2.v b8.v uchar
vips bandjoin "a8.v b8.v a8.v" rgb.v
vips copy rgb.v big.png
vips crop rgb.v part.v 0 0 6000 4000 && vips copy part.v "big.jpg[Q=90]"
mkdir -p home/.config/Tolvane
printf '%s' '{"printer":"dev:/dev/null","local":{"dev:/dev/null":{"w":58,"h":40,"gap":2,"dpi":203,"protocol":"tspl"}}}' \
    >home/.config/Tolvane/drop.json
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config ZENTREL_USB_DIRECT=0
for file in big.png big.jpg; do
    farm-bench -n 5 --timeout 300 --vs "vipsthumbnail -s 464x320 -o $work/thumb-%s.png $work/$file" -- \
        "$agent" "$work/$file"
    if [ $# -ge 2 ]; then farm-bench -n 5 --timeout 300 --vs "$2 $work/$file" -- "$agent" "$work/$file"; fi
done
