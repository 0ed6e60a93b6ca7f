#!/usr/bin/env bash
# The printer doctor against planted faults on this computer: virtual label
# printers (one ready, one out of paper, one that never takes a job), a port
# nobody listens on, a private CUPS scheduler with a disabled queue, a
# rejecting queue, a queue with a stuck job and a queue with a PPD driver,
# and a FIFO where a device file should be. Then `Tolvane doctor` names each.
#   scripts/doctor-demo.sh           shows the report
#   scripts/doctor-demo.sh --check   exits 0 only when every planted fault is named
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
cd "$root"
check=0
[[ "${1:-}" == "--check" ]] && check=1

[[ "${TOLVANE_SKIP_SETUP:-}" == 1 ]] || bash scripts/setup.sh
build=$(build_dir)
agent="$build/Tolvane.app/Contents/MacOS/Tolvane"
vprinter="$build/tools/virtual-printer/virtual-printer"
demo="${TOLVANE_DEMO_DIR:-$build/doctor-demo}"

trap 'exit 130' INT TERM

# Starts a virtual printer with the options after the first argument and puts
# its address into the variable the first names. It runs in this shell, not in
# a $(...) subshell, so that its ID reaches pids and the cleanup ends it.
start_printer() {
    local into=$1 address
    shift
    local log="$demo/printer-$#-$RANDOM.log"
    "$vprinter" --port 0 --out "$demo/jobs" "$@" >"$log" 2>&1 &
    pids+=($!)
    address=$(await_line "$log" '127\.0\.0\.1:[0-9]+' | grep -oE '127\.0\.0\.1:[0-9]+') || return 1
    printf -v "$into" '%s' "$address"
}

rm -rf "$demo"
mkdir -p "$demo/home/.config/Tolvane" "$demo/jobs"
export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" ZENTREL_USB_DIRECT=0
# Other tests run old-version stand-ins beside this one: leave them alone.
export ZENTREL_NO_AUTOSTART=1 ZENTREL_NO_LEGACY=1

ready="" paper="" stalled=""
start_printer ready
start_printer paper --status 0x04
start_printer stalled --stall
# A port bound but never listened on refuses every connection, and while it
# stays bound no other program on this computer can take it.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0))
print("127.0.0.1:%d" % s.getsockname()[1], flush=True); time.sleep(3600)' >"$demo/closed-port" &
pids+=($!)
closed=$(await_line "$demo/closed-port" '^127\.0\.0\.1:[0-9]+$')
printf '{"network": ["%s", "%s", "%s"]}' "$ready" "$paper" "$closed" >"$XDG_CONFIG_HOME/Tolvane/config.json"
mkfifo "$demo/lp-fifo"

expected=(
    "Принтер сообщает «out of paper»: закончились этикетки"
    "Принтер $closed отклоняет подключение"
    "$demo/lp-fifo — именованный канал"
)

cups="$demo/cups"
if [[ -x /usr/sbin/cupsd && -x /usr/lib/cups/backend/socket ]]; then
    chmod 0711 "$demo"
    mkdir -p "$cups"/{spool,cache,state,log,tmp}
    printf 'Listen %s/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n' "$cups" >"$cups/cupsd.conf"
    printf 'ServerRoot %s\nRequestRoot %s/spool\nCacheDir %s/cache\nStateDir %s/state\nTempDir %s/tmp\nErrorLog %s/log/error_log\nAccessLog %s/log/access_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n' \
        "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" >"$cups/cups-files.conf"
    /usr/sbin/cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" &
    pids+=($!)
    export CUPS_SERVER="$cups/cups.sock"
    scheduler_runs() { [[ "$(lpstat -r 2>/dev/null)" == "scheduler is running" ]]; }
    await_true 200 scheduler_runs || true
    lpadmin -p Labels_off -v "socket://$ready" -E
    cupsdisable -r "Кончилась бумага." Labels_off
    lpadmin -p Labels_closed -v "socket://$ready" -E
    cupsreject -r "Принтер на обслуживании" Labels_closed
    lpadmin -p Labels_stuck -v "socket://$stalled" -E
    head -c 1048576 /dev/zero | lp -d Labels_stuck -o raw - >/dev/null
    lpadmin -p Labels_ppd -v "socket://$ready" -E -m drv:///sample.drv/generic.ppd 2>/dev/null
    expected+=(
        'Очередь "Labels_off" остановлена: Кончилась бумага'
        'Очередь "Labels_closed" не принимает задания: Принтер на обслуживании'
        'В очереди "Labels_stuck" не напечатано заданий: 1'
        'У очереди "Labels_ppd" есть драйвер'
    )
else
    echo "doctor-demo: no cupsd here (packages cups, cups-daemon): the CUPS faults are left out" >&2
fi

report=$("$agent" doctor || true)
report+=$'\n\n'$("$agent" doctor "dev:$demo/lp-fifo" || true)
printf '%s\n' "$report"

[[ $check == 1 ]] || exit 0
missing=0
for text in "${expected[@]}"; do
    if ! grep -qF -- "$text" <<<"$report"; then
        echo "doctor-demo: not named: $text" >&2
        missing=1
    fi
done
exit $missing
