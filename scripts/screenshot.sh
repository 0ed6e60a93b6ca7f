#!/usr/bin/env bash
# Shows the agent's window under Xvfb in each of its sections and saves PNG
# pictures (with the menu reports beside them) for a person to look at.
# Usage: scripts/screenshot.sh [folder]   (default build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
build=${TOLVANE_BUILD_DIR:-$root/build}

if [ ! -x "$build/src/native/qt/native_qt_preview" ]; then
    bash "$root/scripts/setup.sh" >/dev/null
fi
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run missing (package xvfb)" >&2; exit 1; }

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
mkdir -p "$out"
# A real X display, not the off-screen platform: what a seller's desktop shows.
env -u QT_QPA_PLATFORM -u ZENTREL_TEST_OFFSCREEN XDG_RUNTIME_DIR="$runtime" \
    xvfb-run -a -s "-screen 0 1024x768x24" \
    timeout 60 "$build/src/native/qt/native_qt_preview" "$out"
ls "$out"/*.png | grep -v -e '-dock.png' -e '-menuicon.png'
