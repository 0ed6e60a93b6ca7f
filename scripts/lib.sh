# What the scripts share; each sources it right after `set -euo pipefail`:
#   source "$(dirname "$0")/lib.sh"        (from scripts/; adjust the path elsewhere)
# It sets root (the project's folder) and pids (background processes that end
# when the script does), and gives:
#   on_exit CMD ARG...         runs CMD at exit, after the processes in pids end
#   await_line FILE PATTERN [TENTHS]
#                              waits (default await_tenths, else 20 s) for a line
#                              matching PATTERN in FILE and prints it; complains
#                              and fails after
#   await_true TENTHS CMD...   runs CMD every tenth of a second until it succeeds
#   build_dir                  the build folder (TOLVANE_BUILD_DIR, else build/)
#                              as an absolute path
#   start_virtual_printer BUILD OUT LOG
#                              the build's virtual printer on a free port of
#                              127.0.0.1, its jobs in OUT; sets printer_port
#   start_demo_service BUILD LOG CODES
#                              the build's demo service on a free port with
#                              CODES pairing codes; sets service (its URL)
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script_name=$(basename "$0" .sh)
pids=()
exit_steps=()

on_exit() {
    exit_steps+=("$(printf '%q ' "$@")")
}

lib_cleanup() {
    local pid step
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    for step in "${exit_steps[@]}"; do eval "$step" || true; done
}
trap lib_cleanup EXIT

await_line() {
    local file=$1 pattern=$2 tenths=${3:-${await_tenths:-200}}
    for _ in $(seq "$tenths"); do
        if grep -m1 -E "$pattern" "$file" 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    echo "$script_name: не дождался «$pattern» в $file" >&2
    cat "$file" >&2 2>/dev/null || true
    return 1
}

await_true() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

build_dir() {
    (cd "${TOLVANE_BUILD_DIR:-$root/build}" && pwd)
}

# shellcheck disable=SC2034 # printer_port and service are the callers'
start_virtual_printer() {
    "$1/tools/virtual-printer/virtual-printer" --port 0 --out "$2" >"$3" 2>&1 &
    pids+=("$!")
    printer_port=$(await_line "$3" '127\.0\.0\.1:[0-9]+' | sed -E 's/.*127\.0\.0\.1:([0-9]+).*/\1/')
}

# shellcheck disable=SC2034
start_demo_service() {
    "$1/tools/demo-service/demo-service" --port 0 --codes "$3" --poll-every 1 >"$2" 2>&1 &
    pids+=("$!")
    service=$(await_line "$2" '^demo-service: http' | sed -E 's/^demo-service: //')
}
