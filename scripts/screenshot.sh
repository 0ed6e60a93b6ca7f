#!/usr/bin/env bash
# The agent's window under Xvfb as the test hooks drive it (scripts/snapshot.sh
# on a real display): the drop panel, pairing, the paired view, the show
# modes, help and the chat, each as a PNG for a person to look at, and the
# whole screen at the start and with the chat and the profile web window
# open. The display is a desktop as a seller has one: a window manager, a
# panel with a tray and a notification service, on a 1920 × 1080 screen; each
# look runs in a folder of its own: light-1, dark-1, light-2, dark-2 (scale).
# Usage: scripts/screenshot.sh [folder]   (default build/screenshots)
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
out=$(realpath -m "${1:-$root/build/screenshots}")
build=${TOLVANE_BUILD_DIR:-$root/build}

if [ ! -x "$build/Tolvane.app/Contents/MacOS/Tolvane" ]; then
    bash "$root/scripts/setup.sh" >/dev/null
fi
bash "$root/scripts/install-packages.sh" "$root/scripts/screenshot-packages.txt" screenshot
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run missing (package xvfb)" >&2; exit 1; }

# desktop LOOK SCALE: one snapshot run on its own display and session bus.
desktop() {
    local look=$1 scale=$2 into="$out/$1-$2"
    mkdir -p "$into"
    local dark=""
    [[ $look == dark ]] && dark=1
    # shellcheck disable=SC2016 # the inner shell on the display expands them
    env -u QT_QPA_PLATFORM -u ZENTREL_TEST_OFFSCREEN TOLVANE_BUILD_DIR="$build" QT_SCALE_FACTOR="$scale" \
        ZENTREL_TEST_DARK="$dark" xvfb-run -a -s "-screen 0 1920x1080x24" \
        dbus-run-session -- bash -c '
            openbox >/dev/null 2>&1 &
            # The packaged panel, which has a tray, whatever the home holds.
            tint2 -c /etc/xdg/tint2/tint2rc >/dev/null 2>&1 &
            dunst >/dev/null 2>&1 &
            # The agent looks for the tray as it starts: the panel comes first,
            # however long it takes on a busy machine.
            for _ in $(seq 100); do
                xwininfo -root -tree | grep -q "\"tint2\"" && break
                sleep 0.1
            done
            timeout 300 bash "$1" --screens "$2"
            status=$?
            kill $(jobs -p) 2>/dev/null || true
            exit $status' desktop "$root/scripts/snapshot.sh" "$into"
}

status=0
for look in light dark; do
    for scale in 1 2; do
        desktop "$look" "$scale" >"$out-$look-$scale.log" 2>&1 &
    done
done
for job in $(jobs -p); do wait "$job" || status=1; done
ls "$out"/*/*.png
exit $status
