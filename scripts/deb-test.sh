#!/usr/bin/env bash
# The Debian package on stock systems: a writable copy of each stock root
# (Debian 12 and 13 with only the README's base packages, see
# scripts/stock-common.sh) whose one apt source is the build's repository,
# served on loopback. As root in a box: `apt-get install ./tolvane_V_amd64.deb`.
# As the seller in another box: the agent started by the menu entry's Exec
# pairs on Xvfb and prints on the virtual printer, leaving updates to apt.
# Then a 0.9.0 package (the build's update-test agent) in the served
# repository: `apt-get update && apt-get upgrade` takes it and the running
# agent restarts into it in its own process, with no label lost or printed
# twice; `apt-get remove` stops it and leaves the settings folder, `purge`
# names that folder. lintian says no error and nothing about the scripts.
#   scripts/deb-test.sh [BUILD_DIR]      exit 77: cannot run here (skipped)
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$(cd "${1:-${TOLVANE_BUILD_DIR:-$root/build}}" && pwd)
test_name=deb
# shellcheck source=stock-common.sh
source "$root/scripts/stock-common.sh"
for tool in dpkg-deb apt-ftparchive gpg lintian python3; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/packages.txt)"
done
program=/opt/tolvane/Tolvane.app/Contents/MacOS/Tolvane
apt_key=$build/update-test/apt-key
[[ -s $apt_key/pubring.kbx ]] || fail "no test signing key in $apt_key (cmake --build builds it)"
new_agent=$build/update-test/0.9.0/Tolvane.app/Contents/MacOS
# Only the machine's root reaches another user's processes, as apt does.
((EUID == 0)) || skip "the package's scripts must run as this machine's root to reach the seller's agent"
stop_gpg_agent() { gpgconf --homedir "$apt_key" --kill gpg-agent 2>/dev/null; }
on_exit stop_gpg_agent

# --- the repository on loopback, then the two releases that point apt at it
mkdir -p "$work/serve"
python3 -u -m http.server --bind 127.0.0.1 --directory "$work/serve" 0 >"$work/http.log" 2>&1 &
pids+=($!)
apt_url="http://127.0.0.1:$(await_line "$work/http.log" 'port [0-9]+' | sed -E 's/.*port ([0-9]+).*/\1/')/"
make_release() {
    bash "$root/scripts/release.sh" --build "$build" --key "$build/update-test/key/update.key" --apt-key "$apt_key" \
        --apt-url "$apt_url" --out "$work/$1" "${@:2}" >/dev/null
    rm -rf "$work/$1/bundle" "$work/$1"/Tolvane-*.tar.gz
}
t=$SECONDS
make_release old
make_release new --agent "$new_agent"
old=$(cd "$work/old" && ls tolvane_*_amd64.deb)
new=$(cd "$work/new" && ls tolvane_*_amd64.deb)
[[ $old == tolvane_0.8.0_amd64.deb && $new == tolvane_0.9.0_amd64.deb ]] || fail "packages made: $old, $new"
echo "deb test: two releases in $((SECONDS - t)) s; $old $(du -m "$work/old/$old" | cut -f1) MB," \
    "installed $(dpkg-deb -f "$work/old/$old" Installed-Size | awk '{print int($1 / 1024)}') MB"
serve() { rm -f "$work/serve"/*; cp -l "$work/$1"/apt/* "$work/serve/"; }

# lintian: no error, and nothing at all about the maintainer scripts.
t=$SECONDS
lintian "$work/old/$old" >"$work/lintian.out" 2>&1 || fail "lintian: $(cat "$work/lintian.out")"
! grep -E '^E:|\[(postinst|prerm|postrm|preinst|control)\b' "$work/lintian.out" || fail "lintian complains"
echo "deb test: lintian in $((SECONDS - t)) s: $(grep -cE '^[WIP]:' "$work/lintian.out") warning(s): $(grep -E '^W:' "$work/lintian.out" | cut -d' ' -f3 | tr '\n' ' ')"

start_outside

# complaints FILE: apt's errors and warnings.
complaints() { grep -E '^(E|W):' "$1"; }

# run_system SUITE
run_system() {
    suite=$1
    local rootfs sys
    rootfs=$(make_root "$suite")
    out=$work/$suite
    sys=$out/root
    local home=$out/home inner="/home/Анна Петрова"
    mkdir -p "$home"
    # The cached root stays as it is: the box installs into a copy, linked
    # where dpkg and apt only add files or replace them by renaming, copied
    # where they write in place (logs, status, caches, /etc).
    cp -al "$rootfs" "$sys"
    rm -rf "${sys:?}/etc" "${sys:?}/var"
    cp -a "$rootfs/etc" "$rootfs/var" "$sys/"
    rm -f "$sys"/etc/apt/sources.list.d/*
    : >"$sys/etc/apt/sources.list"
    echo "anna:x:1000:1000:Анна Петрова,,,:$inner:/bin/bash" >>"$sys/etc/passwd"
    echo "anna:x:1000:" >>"$sys/etc/group"
    # The administrator: root of this machine in a box on the copy, so that
    # the package's scripts reach the seller's agent as they would on a desktop.
    local admin=(bwrap --die-with-parent --cap-add ALL --unshare-ipc --bind "$sys" /
        --ro-bind /proc /proc --dev /dev --perms 1777 --tmpfs /tmp --tmpfs /run --bind "$home" "$inner"
        --ro-bind "$work/old" /srv/old --clearenv --setenv PATH /usr/sbin:/usr/bin:/sbin:/bin --setenv LANG C.UTF-8
        --setenv DEBIAN_FRONTEND noninteractive)
    local apt=(apt-get -y -q)
    seller_box "$sys" "$home" "$inner"

    # --- install: only what the stock root holds and the package
    serve old
    "${admin[@]}" "${apt[@]}" install "/srv/old/$old" >"$out/install.out" 2>&1 ||
        fail "$suite: apt-get install: $(cat "$out/install.out")"
    ! complaints "$out/install.out" || fail "$suite: apt-get install said so"
    grep -qE '^Setting up tolvane \(0\.8\.0\)' "$out/install.out" || fail "$suite: install: $(cat "$out/install.out")"
    "${admin[@]}" "${apt[@]}" update >"$out/update.out" 2>&1 || fail "$suite: apt-get update: $(cat "$out/update.out")"
    ! complaints "$out/update.out" || fail "$suite: apt-get update said so"
    grep -qF "${apt_url%/} ./ InRelease" "$out/update.out" || fail "$suite: apt-get update did not ask the repository: $(cat "$out/update.out")"
    cmp -s "$root/packaging/udev/60-tolvane-usb-printers.rules" "$sys/usr/lib/udev/rules.d/60-tolvane-usb-printers.rules" ||
        fail "$suite: no udev rule"
    [[ $(readlink "$sys/usr/bin/tolvane") == "$program" ]] || fail "$suite: /usr/bin/tolvane"
    [[ $("${box[@]}" tolvane version 2>&1) == 0.8.0 ]] || fail "$suite: version: $("${box[@]}" tolvane version 2>&1)"
    local said
    said=$("${box[@]}" tolvane update 2>&1) || fail "$suite: update: $said"
    [[ $said == "Tolvane поставлен пакетом: новые версии приходят через обновление системы, здесь ничего не меняется" ]] ||
        fail "$suite: update: $said"

    # --- the seller starts it from the menu
    local exec
    exec=$(sed -nE 's/^Exec=(.*) %F$/\1/p' "$sys/usr/share/applications/tolvane.desktop")
    [[ -n $exec ]] || fail "$suite: no Exec in the menu entry"
    mkdir -p "$home/.config/Tolvane"
    printf '{"network": ["127.0.0.1:%s"]}' "$port" >"$home/.config/Tolvane/config.json"
    next_code
    # shellcheck disable=SC2086 # the entry's words, as the desktop splits them
    "${box[@]}" --setenv DISPLAY "$display" --setenv ZENTREL_SNAPSHOT /tmp/shot --setenv ZENTREL_TEST_CODES "$code" \
        --setenv ZENTREL_TEST_TIMESCALE 5 \
        $exec >"$out/agent.out" 2>&1 &
    agent_pid=$!
    pids+=("$agent_pid")
    await_line "$out/agent.out" 'привязан кодом из окна' 600 >/dev/null
    local printed=$(($(jobs_in)))
    queue_and_wait "$work/labels/demo.tspl" "$work/labels/demo.zpl"
    printed=$((printed + 2))
    grep -q 'программа поставлена пакетом' "$out/agent.out" || fail "$suite: the agent checks for updates itself"
    grep -qxF "TryExec=$program" "$home/.config/autostart/tolvane.desktop" || fail "$suite: autostart entry"
    [[ ! -e $home/.local/share/applications/tolvane.desktop ]] || fail "$suite: a menu entry of the user's own"

    # --- the upgrade, with a label on its way
    serve new
    queue "$work/labels/demo.zpl"
    printed=$((printed + 1))
    "${admin[@]}" bash -c "${apt[*]} update && ${apt[*]} upgrade" >"$out/upgrade.out" 2>&1 ||
        fail "$suite: apt-get update && upgrade: $(cat "$out/upgrade.out")"
    grep -qE '^Setting up tolvane \(0\.9\.0\)' "$out/upgrade.out" || fail "$suite: upgrade: $(cat "$out/upgrade.out")"
    await_line "$out/agent.out" 'пакет обновлён: перезапускаюсь' >/dev/null
    await_line "$out/agent.out" 'помощник 0\.9\.0 запущен' >/dev/null
    queue_and_wait "$work/labels/demo.tspl"
    printed=$((printed + 1))
    await_printed "$printed"
    local sent
    sent=$(find "$work/printer" -name 'job-*.bin' | wc -l)
    ((sent == printed)) || fail "$suite: $printed labels, $sent print jobs at the printer"
    [[ $(jobs_in) -eq $printed ]] || fail "$suite: the service counts $(jobs_in) printed"

    # --- removal stops the agent and leaves the settings
    "${admin[@]}" "${apt[@]}" remove tolvane >"$out/remove.out" 2>&1 || fail "$suite: apt-get remove: $(cat "$out/remove.out")"
    local status=0
    wait "$agent_pid" || status=$?
    ((status == 0)) || fail "$suite: the agent ended with $status: $(tail -20 "$out/agent.out")"
    grep -q 'пакет удаляется: помощник закрывается' "$out/agent.out" || fail "$suite: not stopped by the package"
    [[ ! -e $sys/opt/tolvane && ! -e $sys/usr/bin/tolvane && ! -e $sys/etc/apt/sources.list.d/tolvane.list ]] ||
        fail "$suite: left after remove: $(ls -d "$sys"/opt/tolvane "$sys"/usr/bin/tolvane "$sys"/etc/apt/sources.list.d/* 2>/dev/null)"
    [[ -f $home/.config/Tolvane/config.json && -f $home/.config/Tolvane/agent.log ]] ||
        fail "$suite: the settings folder went"
    # The autostart entry names a program that is gone: the session skips it.
    grep -qxF "TryExec=$program" "$home/.config/autostart/tolvane.desktop" || fail "$suite: autostart entry"
    "${admin[@]}" "${apt[@]}" purge tolvane >"$out/purge.out" 2>&1 || fail "$suite: apt-get purge: $(cat "$out/purge.out")"
    cat "$out/remove.out" "$out/purge.out" >"$out/removal.out"
    grep -qF "остались в его папке ~/.config/Tolvane" "$out/removal.out" || fail "$suite: purge: $(cat "$out/purge.out")"
    grep -qF " $inner/.config/Tolvane" "$out/removal.out" || fail "$suite: purge names no folder: $(cat "$out/purge.out")"
    [[ -f $home/.config/Tolvane/config.json ]] || fail "$suite: purge took the settings folder"
    [[ ! -e $sys/usr/share/keyrings/tolvane-archive-keyring.gpg ]] || fail "$suite: the key stays"
    # shellcheck disable=SC2016 # dpkg-query's own field, not the shell's
    "${admin[@]}" dpkg-query -W -f '${Status}' tolvane >"$out/status.out" 2>&1 || true
    ! grep -q 'ok installed\|config-files' "$out/status.out" || fail "$suite: dpkg: $(cat "$out/status.out")"
    rm -rf "$sys"
    echo "deb test: $suite: installed, printed 4 labels, upgraded to 0.9.0 in place, removed, purged"
}

for suite in $systems; do run_system "$suite"; done
echo "deb test: passed on $systems in $((SECONDS - started)) s"
