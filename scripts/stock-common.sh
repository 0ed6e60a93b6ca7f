# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # variables shared with the sourcing script
# Sourced by the tests on stock systems (scripts/stock-test.sh for the
# archive, scripts/deb-test.sh for the package): Debian 12 and 13 minbase
# root file systems holding only the README's base packages, made by
# mmdebstrap once and kept under ~/.cache/tolvane-stock (keyed by the
# package list), and what runs outside the boxes: the virtual printer, the
# demo service with its pairing codes, and an Xvfb display.
# The sourcing script sources scripts/lib.sh and sets build and test_name first.
# TOLVANE_STOCK_SYSTEMS (default "bookworm trixie"), TOLVANE_STOCK_CACHE,
# TOLVANE_STOCK_MIRROR (default: the Debian mirror of this machine's apt).
source "$root/scripts/base-packages.sh"
systems=${TOLVANE_STOCK_SYSTEMS:-bookworm trixie}
cache=${TOLVANE_STOCK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-stock}
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-$test_name.XXXXXX")
on_exit rm -rf "$work"
# The boxes start slower than a build-tree agent: waits are 30 s.
await_tenths=300
skip() {
    echo "$test_name test: $*: skipped"
    exit 77
}
fail() {
    echo "$test_name test: $*" >&2
    exit 1
}
started=$SECONDS

grep -qE -- '-fsanitize|^TOLVANE_SANITIZE:STRING=.' "$build/CMakeCache.txt" && skip "a sanitizer build needs its runtime, which no stock system has"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (scripts/packages.txt)"
command -v bwrap >/dev/null || skip "bwrap is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
if ! why=$(bwrap --unshare-user --uid 1000 --gid 1000 --ro-bind / / --proc /proc --dev /dev true 2>&1); then
    skip "bwrap cannot make a box here ($why)"
fi

packages=$(base_packages "$root") || true
[[ -n $packages ]] || fail "README.md: no «apt-get install --no-install-recommends» line in the Install section"

apt_mirror() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
        sed -nE 's/^URIs: *([^ ]+).*/\1/p; s/^deb +(\[[^]]*\] +)?([^ ]+) .*/\2/p' | grep -v security | head -1
}
mirror=${TOLVANE_STOCK_MIRROR:-$(apt_mirror || true)}
[[ -n $mirror ]] || skip "no Debian mirror in this machine's apt sources"

# make_root SUITE: prints the root folder, made once per package list.
make_root() {
    local suite=$1 key dir log
    # shellcheck disable=SC2086 # a line per package: the cache key as it always was
    key=$(printf '%s\n' "$suite" "$mirror" $packages | sha256sum | cut -c1-16)
    dir=$cache/$suite-$key
    if [[ ! -f $dir/.made ]]; then
        mkdir -p "$cache"
        for old in "$cache/$suite"-*; do [[ $old == "$dir" ]] || rm -rf "$old"; done
        log=$work/mmdebstrap-$suite.log
        echo "$test_name test: making the $suite root (once, into $dir)" >&2
        if ! mmdebstrap --variant=minbase --include="${packages// /,}" "$suite" "$dir" "$mirror" >"$log" 2>&1; then
            rm -rf "$dir"
            if grep -qE "Unable to locate package|has no installation candidate|unmet dependencies|is not available" "$log"; then
                fail "$suite: the README's packages do not install: $(grep -E '^E:' "$log" | head -5)"
            fi
            skip "mmdebstrap cannot make the $suite root here: $(tail -3 "$log")"
        fi
        touch "$dir/.made"
    fi
    echo "$dir"
}

# start_outside: the virtual printer (port, printer), the demo service
# (service, codes) and the display (display); labels in $work/labels.
start_outside() {
    start_virtual_printer "$build" "$work/printer" "$work/printer.log"
    port=$printer_port
    printer=tcp:127.0.0.1:$port
    start_demo_service "$build" "$work/service.log" 4
    await_line "$work/service.log" '^код привязки: ' >/dev/null
    mapfile -t codes < <(sed -nE 's/^код привязки: //p' "$work/service.log")
    for feature in chat notices; do curl -fsS -d "" "$service/features?name=$feature&on=1" >/dev/null; done
    "$build/tools/demo-labels/demo-labels" "$work/labels" >/dev/null
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=("$!")
    await_line "$work/display" '^[0-9]+$' >/dev/null
    display=:$(cat "$work/display")
}

# next_code: the next unused pairing code, in code.
next_code() {
    code=${codes[0]}
    codes=("${codes[@]:1}")
}

jobs_in() { curl -fsS "$service/jobs" | grep -oE '"state": *"printed"' | wc -l; }
# queue FILE...: hands the labels to the service for the printer.
queue() {
    local f
    for f in "$@"; do
        curl -fsS -H "Content-Type: application/octet-stream" --data-binary "@$f" "$service/jobs?printer=$printer" >/dev/null
    done
}
# await_printed N: waits until N jobs printed, while the agent (agent_pid) runs.
await_printed() {
    for _ in $(seq 600); do
        (($(jobs_in) >= $1)) && return 0
        kill -0 "$agent_pid" 2>/dev/null || fail "$suite: the agent ended: $(tail -40 "$out/agent.out")"
        sleep 0.1
    done
    fail "$suite: the labels did not print: $(curl -fsS "$service/jobs")"
}
# queue_and_wait FILE...: queues the labels and waits until all of them printed.
queue_and_wait() {
    local want=$(($(jobs_in) + $#))
    queue "$@"
    await_printed "$want"
}

# stop_agent HOME: ends the box and waits until its agent let go of its lock.
stop_agent() {
    kill "$agent_pid"
    wait "$agent_pid" || true
    for _ in $(seq 100); do
        flock -n "$1/.config/Tolvane/app.lock" true && return 0
        sleep 0.1
    done
    fail "$suite: the agent still runs after its box ended"
}

# seller_box ROOT HOME INNER: sets box, a bubblewrap box on the read-only
# ROOT for a normal user (uid 1000) whose home HOME, with blanks and
# Cyrillic letters in its name, it sees at INNER; the demo service is its
# server. Callers append their own mounts and settings.
seller_box() {
    box=(bwrap --die-with-parent --unshare-user --uid 1000 --gid 1000 --unshare-pid --unshare-ipc --unshare-uts
        --ro-bind "$1" / --proc /proc --dev /dev --tmpfs /tmp --ro-bind /tmp/.X11-unix /tmp/.X11-unix
        --tmpfs /home --bind "$2" "$3" --tmpfs /run --dir /run/user/1000 --chmod 0700 /run/user/1000 --chdir "$3"
        --clearenv --setenv HOME "$3" --setenv USER anna --setenv PATH /usr/local/bin:/usr/bin:/bin
        --setenv LANG C.UTF-8 --setenv XDG_RUNTIME_DIR /run/user/1000 --setenv ZENTREL_NO_LEGACY 1
        --setenv ZENTREL_SERVER "$service")
}
