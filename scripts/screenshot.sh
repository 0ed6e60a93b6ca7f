#!/usr/bin/env bash
# The agent's window under Xvfb as the test hooks drive it (scripts/snapshot.sh
# on a real display): the drop panel, pairing, the paired view, the show
# modes, help and the chat, each as a PNG for a person to look at, and the
# whole screen with the chat and with the profile web window open.
# Usage: scripts/screenshot.sh [folder]   (default build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
build=${TOLVANE_BUILD_DIR:-$root/build}

if [ ! -x "$build/Tolvane.app/Contents/MacOS/Tolvane" ]; then
    bash "$root/scripts/setup.sh" >/dev/null
fi
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run missing (package xvfb)" >&2; exit 1; }

mkdir -p "$out"
# A real X display, not the off-screen platform: what a seller's desktop shows.
env -u QT_QPA_PLATFORM -u ZENTREL_TEST_OFFSCREEN TOLVANE_BUILD_DIR="$build" \
    xvfb-run -a -s "-screen 0 1024x768x24" \
    timeout 240 bash "$root/scripts/snapshot.sh" --screens "$out"
ls "$out"/*.png
