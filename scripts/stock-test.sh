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
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$(cd "${1:-${TOLVANE_BUILD_DIR:-$root/build}}" && pwd)
test_name=stock
# shellcheck source=stock-common.sh
source "$root/scripts/stock-common.sh"

# The README's Install section: its install and uninstall steps.
install_section=$(sed -n '/^## Install/,/^## /p' "$root/README.md")
install_steps=$(grep -E '^    ' <<<"$install_section" | grep -E 'sha256sum -c|tar -xzf' | sed -E 's/^    //')
uninstall_steps=$(grep -E '^    ' <<<"$install_section" | grep -E 'Tolvane uninstall|rm -rf|rm -f' | sed -E 's/^    //')
[[ $(wc -l <<<"$install_steps") -eq 2 && $(wc -l <<<"$uninstall_steps") -eq 3 ]] ||
    fail "README.md: the install or uninstall steps are not where this test reads them"

# --- the release archive, once for every system
release=$work/release
bash "$root/scripts/release.sh" --build "$build" --archive-only --key "$build/update-test/key/update.key" --out "$release" >/dev/null
compgen -G "$release/Tolvane-*-linux-*.tar.gz" >/dev/null || fail "release.sh made no archive in $release"
version=$("$build/Tolvane.app/Contents/MacOS/Tolvane" version)

start_outside

# run_system SUITE
run_system() {
    suite=$1
    local rootfs
    rootfs=$(make_root "$suite")
    out=$work/$suite
    local home=$out/home inner="/home/Анна Петрова"
    mkdir -p "$home" "$out/shots"
    local agent="$inner/Applications/Tolvane.app/Contents/MacOS/Tolvane"
    seller_box "$rootfs" "$home" "$inner"
    box+=(--tmpfs /srv --ro-bind "$release" /srv/release --bind "$out/shots" /srv/shots)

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
    next_code
    "${box[@]}" --setenv DISPLAY "$display" --setenv ZENTREL_SNAPSHOT /srv/shots/shot --setenv ZENTREL_TEST_CODES "$code" \
        --setenv ZENTREL_TEST_WEB chat --setenv ZENTREL_TEST_TIMESCALE 5 "$agent" >"$out/agent.out" 2>&1 &
    agent_pid=$!
    pids+=("$agent_pid")
    await_line "$out/agent.out" 'привязан кодом из окна' 600 >/dev/null
    queue_and_wait "$work/labels/demo.tspl" "$work/labels/demo.zpl"
    await_line "$out/agent.out" 'веб-окно «[^»]*»: страница загружена' 600 >/dev/null
    queue_and_wait "$work/labels/demo.tspl"
    stop_agent "$home"

    # The window module without one of its libraries: the agent prints on.
    mv "$home/Applications/Tolvane.app/Contents/Frameworks/libQt6Gui.so.6" "$out/libQt6Gui.so.6"
    "${box[@]}" --setenv DISPLAY "$display" "$agent" >"$out/agent.out" 2>&1 &
    agent_pid=$!
    pids+=("$agent_pid")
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
