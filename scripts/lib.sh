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
