#!/usr/bin/env bash
# The release on stock systems: Debian 12 and Debian 13 minbase root file
# systems holding only the README's base packages, made by mmdebstrap and
# kept under ~/.cache/tolvane-stock (keyed by the package list), each the
# whole root of a bubblewrap box in which a normal user whose home has
# blanks and Cyrillic letters follows the README's Install section: the
# archive unpacked, `version`, `list`, a desktop start on Xvfb that pairs
# with the demo service, prints a TSPL and a ZPL label and loads the chat's
# page, a start whose window module cannot load that still prints, and the
# README's uninstall steps, after which only the settings folder is left.
# The demo service, the virtual printer and Xvfb run outside the box.
#   scripts/stock-test.sh [BUILD_DIR]      exit 77: cannot run here (skipped)
# TOLVANE_STOCK_SYSTEMS (default "bookworm trixie"), TOLVANE_STOCK_CACHE,
# TOLVANE_STOCK_MIRROR (default: the Debian mirror of this machine's apt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${TOLVANE_BUILD_DIR:-$root/build}}" && pwd)
systems=${TOLVANE_STOCK_SYSTEMS:-bookworm trixie}
cache=${TOLVANE_STOCK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-stock}
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-stock.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
skip() {
    echo "stock test: $*: skipped"
    exit 77
}
fail() {
    echo "stock test: $*" >&2
    exit 1
}
started=$SECONDS

grep -q -- '-fsanitize' "$build/CMakeCache.txt" && skip "a sanitizer build needs its runtime, which no stock system has"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (scripts/packages.txt)"
command -v bwrap >/dev/null || skip "bwrap is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
if ! why=$(bwrap --unshare-user --uid 1000 --gid 1000 --ro-bind / / --proc /proc --dev /dev true 2>&1); then
    skip "bwrap cannot make a box here ($why)"
fi

# The README's Install section: its base packages, its install and uninstall steps.
install_section=$(sed -n '/^## Install/,/^## /p' "$root/README.md")
packages=$(grep -m1 -E '^ +sudo apt-get install --no-install-recommends ' <<<"$install_section" |
    sed -E 's/.*--no-install-recommends +//') || true
[[ -n $packages ]] || fail "README.md: no «apt-get install --no-install-recommends» line in the Install section"
install_steps=$(grep -E '^    ' <<<"$install_section" | grep -E 'sha256sum -c|tar -xzf' | sed -E 's/^    //')
uninstall_steps=$(grep -E '^    ' <<<"$install_section" | grep -E 'Tolvane uninstall|rm -rf|rm -f' | sed -E 's/^    //')
[[ $(wc -l <<<"$install_steps") -eq 2 && $(wc -l <<<"$uninstall_steps") -eq 3 ]] ||
    fail "README.md: the install or uninstall steps are not where this test reads them"

apt_mirror() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
        sed -nE 's/^URIs: *([^ ]+).*/\1/p; s/^deb +(\[[^]]*\] +)?([^ ]+) .*/\2/p' | grep -v security | head -1
}
mirror=${TOLVANE_STOCK_MIRROR:-$(apt_mirror || true)}
[[ -n $mirror ]] || skip "no Debian mirror in this machine's apt sources"

# make_root SUITE: prints the root folder, made once per package list.
make_root() {
    local suite=$1 key dir log
    key=$(printf '%s\n' "$suite" "$mirror" $packages | sha256sum | cut -c1-16)
    dir=$cache/$suite-$key
    if [[ ! -f $dir/.made ]]; then
        mkdir -p "$cache"
        for old in "$cache/$suite"-*; do [[ $old == "$dir" ]] || rm -rf "$old"; done
        log=$work/mmdebstrap-$suite.log
        echo "stock test: making the $suite root (once, into $dir)" >&2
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

# --- the release archive, once for every system
release=$work/release
bash "$root/scripts/release.sh" --build "$build" --archive-only --key "$build/update-test/key/update.key" --out "$release" >/dev/null
archive=$(cd "$release" && ls Tolvane-*-linux-*.tar.gz)
version=$("$build/Tolvane.app/Contents/MacOS/Tolvane" version)

await_line() {
    local file=$1 pattern=$2 tries=${3:-300}
    for _ in $(seq "$tries"); do
        if grep -m1 -E "$pattern" "$file" 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    fail "no «$pattern» in $file: $(tail -40 "$file")"
}

# --- outside the box: the virtual printer, the demo service, the display
"$build/tools/virtual-printer/virtual-printer" --port 0 --out "$work/printer" >"$work/printer.log" 2>&1 &
pids+=($!)
port=$(await_line "$work/printer.log" '127\.0\.0\.1:[0-9]+' | sed -E 's/.*127\.0\.0\.1:([0-9]+).*/\1/')
printer=tcp:127.0.0.1:$port
"$build/tools/demo-service/demo-service" --port 0 --codes 4 --poll-every 1 >"$work/service.log" 2>&1 &
pids+=($!)
service=$(await_line "$work/service.log" '^demo-service: http' | sed -E 's/^demo-service: //')
await_line "$work/service.log" '^код привязки: ' >/dev/null
mapfile -t codes < <(sed -nE 's/^код привязки: //p' "$work/service.log")
for feature in chat notices; do curl -fsS -d "" "$service/features?name=$feature&on=1" >/dev/null; done
"$build/tools/demo-labels/demo-labels" "$work/labels" >/dev/null
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
await_line "$work/display" '^[0-9]+$' >/dev/null
display=:$(cat "$work/display")

jobs_in() { curl -fsS "$service/jobs" | grep -oE '"state": *"printed"' | wc -l; }
# queue_and_wait FILE...: queues the labels and waits until all of them printed.
queue_and_wait() {
    local want=$(($(jobs_in) + $#)) f
    for f in "$@"; do
        curl -fsS -H "Content-Type: application/octet-stream" --data-binary "@$f" "$service/jobs?printer=$printer" >/dev/null
    done
    for _ in $(seq 600); do
        (($(jobs_in) >= want)) && return 0
        kill -0 "$agent_pid" 2>/dev/null || fail "$suite: the agent ended: $(tail -40 "$out/agent.out")"
        sleep 0.1
    done
    fail "$suite: the labels did not print: $(curl -fsS "$service/jobs")"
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

# run_system SUITE
run_system() {
    suite=$1
    local rootfs
    rootfs=$(make_root "$suite")
    out=$work/$suite
    local home=$out/home inner="/home/Анна Петрова"
    mkdir -p "$home" "$out/shots"
    local app="$inner/Applications/Tolvane.app" agent="$inner/Applications/Tolvane.app/Contents/MacOS/Tolvane"
    local box=(bwrap --die-with-parent --unshare-user --uid 1000 --gid 1000 --unshare-pid --unshare-ipc --unshare-uts
        --ro-bind "$rootfs" / --proc /proc --dev /dev --tmpfs /tmp --ro-bind /tmp/.X11-unix /tmp/.X11-unix
        --tmpfs /home --bind "$home" "$inner" --tmpfs /srv --ro-bind "$release" /srv/release --bind "$out/shots" /srv/shots
        --tmpfs /run --dir /run/user/1000 --chmod 0700 /run/user/1000 --chdir "$inner" --clearenv
        --setenv HOME "$inner" --setenv USER anna --setenv PATH /usr/local/bin:/usr/bin:/bin --setenv LANG C.UTF-8
        --setenv XDG_RUNTIME_DIR /run/user/1000 --setenv ZENTREL_NO_LEGACY 1 --setenv ZENTREL_SERVER "$service")

    # No library of the build reaches the box.
    [[ ! -e $rootfs/usr/lib/x86_64-linux-gnu/libQt6Core.so.6 && ! -e $rootfs/usr/lib/x86_64-linux-gnu/libcurl.so.4 ]] ||
        fail "$suite: the root holds libraries the bundle must carry"
    "${box[@]}" bash -euc "cd /srv/release; $install_steps" >"$out/install.out" 2>&1 ||
        fail "$suite: the README's install steps: $(cat "$out/install.out")"
    [[ $("${box[@]}" "$agent" version 2>&1) == "$version" ]] || fail "$suite: version: $("${box[@]}" "$agent" version 2>&1)"
    mkdir -p "$home/.config/Tolvane"
    printf '{"network": ["127.0.0.1:%s"]}' "$port" >"$home/.config/Tolvane/config.json"
    "${box[@]}" "$agent" list >"$out/list.out" 2>&1 || fail "$suite: list: $(cat "$out/list.out")"
    grep -q "$printer" "$out/list.out" || fail "$suite: list: $(cat "$out/list.out")"

    # The desktop start: pairs from its window, prints, opens the chat.
    local code=${codes[0]}
    codes=("${codes[@]:1}")
    "${box[@]}" --setenv DISPLAY "$display" --setenv ZENTREL_SNAPSHOT /srv/shots/shot --setenv ZENTREL_TEST_CODES "$code" \
        --setenv ZENTREL_TEST_WEB chat --setenv ZENTREL_TEST_TIMESCALE 5 "$agent" >"$out/agent.out" 2>&1 &
    agent_pid=$!
    pids+=($agent_pid)
    await_line "$out/agent.out" 'привязан кодом из окна' 600 >/dev/null
    queue_and_wait "$work/labels/demo.tspl" "$work/labels/demo.zpl"
    await_line "$out/agent.out" 'веб-окно «[^»]*»: страница загружена' 600 >/dev/null
    queue_and_wait "$work/labels/demo.tspl"
    stop_agent "$home"

    # The window module without one of its libraries: the agent prints on.
    mv "$home/Applications/Tolvane.app/Contents/Frameworks/libQt6Gui.so.6" "$out/libQt6Gui.so.6"
    "${box[@]}" --setenv DISPLAY "$display" "$agent" >"$out/agent.out" 2>&1 &
    agent_pid=$!
    pids+=($agent_pid)
    await_line "$out/agent.out" 'окно помощника не загрузилось .*libQt6Gui' >/dev/null
    queue_and_wait "$work/labels/demo.zpl"
    [[ $(grep -c 'окно помощника не загрузилось' "$out/agent.out") -eq 1 ]] || fail "$suite: said more than once"
    [[ $(grep -c 'окно помощника не загрузилось' "$home/.config/Tolvane/agent.log") -eq 1 ]] ||
        fail "$suite: the log does not say it once"
    stop_agent "$home"

    # The README's uninstall steps leave the settings folder alone.
    "${box[@]}" bash -euc "$uninstall_steps" >"$out/uninstall.out" 2>&1 ||
        fail "$suite: the README's uninstall steps: $(cat "$out/uninstall.out")"
    grep -q "Папку с настройками можно удалить: $inner/.config/Tolvane" "$out/uninstall.out" ||
        fail "$suite: uninstall: $(cat "$out/uninstall.out")"
    # Left alone: the settings folder, empty folders, and the caches of
    # fontconfig and of the GPU driver (the desktop's, shared by every program).
    local left
    left=$(cd "$home" && find . ! -type d ! -path './.config/Tolvane/*' ! -path './.cache/fontconfig/*' \
        ! -path './.cache/mesa_shader_cache*/*')
    [[ -z $left ]] || fail "$suite: left after uninstalling: $left"
    echo "stock test: $suite: installed, printed 4 labels, loaded the chat, printed without its window, uninstalled"
}

for suite in $systems; do run_system "$suite"; done
echo "stock test: passed on $systems in $((SECONDS - started)) s"
