#!/usr/bin/env bash
# Network printers with real parts, in network and mount namespaces of the
# test's own: a private system bus, avahi-daemon on a veth pair with
# multicast, the virtual printer on the namespace's address announced with
# avahi-publish, the agent's commands and a desktop agent paired with the
# demo service. Nothing leaves the namespace.
#   avahi_test.sh BUILD_DIR          exit 0 passed, 77 skipped, else failed
set -euo pipefail
# shellcheck source=../../scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
build=$(cd "$1" && pwd)
skip() {
    echo "SKIP: $*"
    exit 77
}

if [[ -z "${TOLVANE_NETNS_INSIDE:-}" ]]; then
    for tool in unshare ip dbus-daemon avahi-daemon avahi-publish curl; do
        command -v "$tool" >/dev/null || skip "нет $tool (scripts/packages.txt)"
    done
    flags=(--net --mount)
    [[ $(id -u) -eq 0 ]] || flags=(--user --map-root-user "${flags[@]}")
    unshare "${flags[@]}" true 2>/dev/null || skip "пространства имён сети и монтирования не создаются здесь"
    TOLVANE_NETNS_INSIDE=1 exec unshare "${flags[@]}" -- bash "$0" "$build"
fi

# ---- inside the namespaces ----
agent="$build/Tolvane.app/Contents/MacOS/Tolvane"
vprinter="$build/tools/virtual-printer/virtual-printer"
service_bin="$build/tools/demo-service/demo-service"
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-avahi.XXXXXX")
on_exit rm -rf "$work"
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log "$work"/home/.config/Tolvane/agent.log; do
        [[ -f $log ]] && { echo "--- $log" >&2; tail -20 "$log" >&2; }
    done
    exit 1
}
# Waits (at most 20 s) until the command succeeds.
await() {
    local what=$1
    shift
    await_true 200 "$@" >/dev/null 2>&1 || fail "не дождался: $what"
}

# The host's /run (its system bus, its avahi-daemon's pid file) stays out of sight.
mount --make-rprivate /
mount -t tmpfs tmpfs /run
mkdir -p /run/avahi-daemon
ip link set lo up
ip link add tv0 type veth peer name tv1 2>/dev/null || skip "veth-пару не создать в этом ядре"
ip link set tv0 multicast on up
ip link set tv1 multicast on up
ip addr add 10.77.0.1/24 dev tv0

cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork >"$work/bus.log" 2>&1 &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus.sock"
await "системная шина" test -S "$work/bus.sock"

cat >"$work/avahi.conf" <<EOF
[server]
host-name=tolvane-test
use-ipv4=yes
use-ipv6=no
allow-interfaces=tv0
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
EOF
avahi-daemon -f "$work/avahi.conf" --no-drop-root --no-chroot --no-rlimits >"$work/avahi.log" 2>&1 &
pids+=($!)
await "avahi-daemon" grep -q "Server startup complete" "$work/avahi.log"

mkdir -p "$work/home/.config/Tolvane" "$work/jobs" "$work/run"
chmod 0700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run" ZENTREL_NO_AUTOSTART=1 ZENTREL_NO_LEGACY=1 ZENTREL_USB_DIRECT=0
export CUPS_SERVER="$work/no-cups.sock"

"$vprinter" --host 10.77.0.1 --port 0 --out "$work/jobs" >"$work/printer.log" 2>&1 &
pids+=($!)
await "виртуальный принтер" grep -qE '10\.77\.0\.1:[0-9]+' "$work/printer.log"
port=$(grep -oE '10\.77\.0\.1:[0-9]+' "$work/printer.log" | head -1 | cut -d: -f2)
id="tcp:10.77.0.1:$port"

# Announces a service until killed; waits until the daemon established it.
publish() {
    local log="$work/publish-$1.log"
    shift
    avahi-publish "$@" >"$log" 2>&1 &
    pids+=($!)
    published=$!
    await "объявление $*" grep -q "Established" "$log"
}
publish raw -s "Zebra Pack" _pdl-datastream._tcp "$port" "ty=Zebra ZD421"
raw=$published
publish tsc-address -a -R tsc-test.local 10.77.0.2
publish tsc -s -H tsc-test.local "Склад TSC" _ipp._tcp 631 "pdl=application/pdf,application/vnd.zebra-zpl"
publish office-address -a -R office-test.local 10.77.0.3
publish office -s -H office-test.local "Office" _ipp._tcp 631 "pdl=application/pdf,image/urf" "ty=HP LaserJet"

listed=$("$agent" list)
grep -qE "^$id +tcp +Zebra Pack \(найден в сети\)$" <<<"$listed" || fail "list без найденного принтера: $listed"
grep -qE "^tcp:10\.77\.0\.2:9100 +tcp +Склад TSC \(найден в сети\)$" <<<"$listed" ||
    fail "list без IPP-принтера с ZPL: $listed"
! grep -q "10.77.0.3" <<<"$listed" || fail "офисный IPP-принтер в списке: $listed"

printed=$("$agent" test "$id" 58x40) || fail "пробная на $id: $printed"
grep -q "Отправлено. Принтер: ready" <<<"$printed" || fail "пробная на $id: $printed"
await "задание на виртуальном принтере" grep -q "задание 1: .*tspl" "$work/printer.log"

kill "$raw"
await "уход объявления" bash -c "! '$agent' list | grep -q 'Zebra Pack'"

# The seller's commands, against the printer and an address nobody has.
added=$("$agent" add-printer "10.77.0.1:$port") || fail "add-printer: $added"
grep -q "состояние «ready»" <<<"$added" || fail "add-printer сказал: $added"
"$agent" list | grep -qE "^$id +tcp +10\.77\.0\.1:$port$" || fail "добавленного нет в list"
if refused=$("$agent" add-printer 10.77.0.99 2>&1); then fail "недоступный добавлен: $refused"; fi
grep -q "Не добавил 10.77.0.99" <<<"$refused" || fail "отказ звучит иначе: $refused"
"$agent" remove-printer "10.77.0.1:$port" >/dev/null || fail "remove-printer"
grep -q '"network": \[\]' "$XDG_CONFIG_HOME/Tolvane/config.json" || fail "список не пуст: $(cat "$XDG_CONFIG_HOME/Tolvane/config.json")"

# A running desktop agent: the found printer reaches the server's poll and
# prints a job; an added printer joins without a restart; a withdrawn one leaves.
"$service_bin" --port 0 --codes 1 --poll-every 1 >"$work/service.log" 2>&1 &
pids+=($!)
await "демо-сервис" grep -q '^код привязки: ' "$work/service.log"
service=$(grep -m1 '^demo-service: http' "$work/service.log" | sed -E 's/^demo-service: //')
code=$(grep -m1 '^код привязки: ' "$work/service.log" | sed -E 's/^код привязки: //')
export ZENTREL_SERVER="$service"
"$agent" pair "$code" >/dev/null
publish raw-again -s "Zebra Pack" _pdl-datastream._tcp "$port" "ty=Zebra ZD421"
raw=$published
DISPLAY='' WAYLAND_DISPLAY='' QT_QPA_PLATFORM=offscreen ZENTREL_TEST_OFFSCREEN=1 "$agent" >"$work/agent.log" 2>&1 &
pids+=($!)
# The page's table of the printers the last poll carried (the jobs table names printers too).
seen() { curl -fsS "$service/" | grep -qF "<td>$1</td><td>tcp</td>"; }
await "найденный принтер в опросе" seen "$id"
curl -fsS -H "Content-Type: application/octet-stream" --data-binary $'SIZE 58 mm,40 mm\r\nPRINT 1\r\n' \
    "$service/jobs?printer=$id" >/dev/null
await "задание агента напечатано" bash -c "curl -fsS '$service/jobs' | grep -q '\"state\": *\"printed\"'"
"$agent" add-printer 10.77.0.99:9100 --anyway >/dev/null || fail "add-printer --anyway"
await "добавленный принтер в опросе" seen "tcp:10.77.0.99:9100"
kill "$raw"
gone() { ! seen "$1"; }
await "уход найденного из опроса" gone "$id"
echo "avahi_test: всё сошлось"
