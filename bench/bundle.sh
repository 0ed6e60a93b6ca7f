#!/usr/bin/env bash
# The release bundle's size and start-up: makes the release from the build tree
# (scripts/release.sh with the build's test key), prints the bundle's and the
# archive's size, and times `Tolvane version` from the bundle against the
# build tree's program with farm-bench (whole processes, side by side).
#   bench/bundle.sh [BUILD_DIR]
set -euo pipefail
# shellcheck source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"
build=$(cd "${1:-$root/build}" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bundle-bench.XXXXXX")
on_exit rm -rf "$out"
archive=$(bash "$root/scripts/release.sh" --build "$build" --archive-only --key "$build/update-test/key/update.key" --out "$out")
app=$out/bundle/Tolvane.app
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
echo "bundle:  $(mb "$(du -sb "$app" | cut -f1)") ($(find "$app/Contents/Frameworks" -type f | wc -l) libraries in Frameworks)"
for part in MacOS Frameworks PlugIns Resources; do
    echo "  $part: $(mb "$(du -sb "$app/Contents/$part" | cut -f1)")"
done
echo "archive: $(mb "$(stat -c %s "$archive")") $(basename "$archive")"
echo "start-up of 'Tolvane version': A = the bundle, B = the build tree's program"
farm-bench -n 30 --warmup 3 --vs "$build/Tolvane.app/Contents/MacOS/Tolvane version" -- "$app/Contents/MacOS/Tolvane" version
