#!/bin/sh
# What a user would script instead of a drop: pdftoppm -gray at 203 dpi, a
# threshold-and-convert to ZPL ^GFA, and nc to the printer's raw port. The
# yardstick of the whole-process drop benchmark, e.g. against
#   Tolvane labels.pdf   (drop target: the virtual printer, language zpl)
# usage: drop_pipeline.sh LABELS.pdf PORT
set -e
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
pdftoppm -gray -r 203 "$1" "$dir/p"
python3 "$(dirname "$0")/drop_pgm_to_zpl.py" "$dir"/p-*.pgm | nc -N 127.0.0.1 "$2"
