#!/usr/bin/env bash
# The window as the test hooks drive it: the built agent off-screen, a fresh
# home per run, the demo service and the virtual printer on free ports. Each
# run's snapshot reports are compared with tests/fixtures/snapshot/RUN.txt
# (the printer's port written as PORT, the service's as SERVICE, a time of day
# as ЧЧ:ММ, a file name's date as ДАТА); the pictures are checked for their
# sizes only.
#   scripts/snapshot.sh              checks every run
#   scripts/snapshot.sh --update     rewrites the golden files, for review
#   scripts/snapshot.sh --screens D  the same runs on the display in DISPLAY,
#                                    their pictures copied into D, nothing compared
# TOLVANE_SNAPSHOT_TIMESCALE divides the hooks' waits (default 5).
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$(build_dir)
agent="$build/Tolvane.app/Contents/MacOS/Tolvane"
golden="$root/tests/fixtures/snapshot"
scale=${TOLVANE_SNAPSHOT_TIMESCALE:-5}
update=0
screens=""
case "${1:-}" in
--update) update=1 ;;
--screens) screens=$(realpath -m "$2") && mkdir -p "$screens" ;;
esac
# Off-screen, or on the display a person looks at.
if [[ -n "$screens" ]]; then
    where=(DISPLAY="${DISPLAY:-}" XAUTHORITY="${XAUTHORITY:-}")
    # The look of the display's desktop: its scale, a dark theme, its
    # notification service on the session bus.
    for variable in QT_SCALE_FACTOR ZENTREL_TEST_DARK DBUS_SESSION_BUS_ADDRESS; do
        [[ -z ${!variable:-} ]] || where+=("$variable=${!variable}")
    done
else
    where=(QT_QPA_PLATFORM=offscreen ZENTREL_TEST_OFFSCREEN=1)
fi
# Chromium's sandbox refuses to run as root; only this script turns it off.
[[ $(id -u) -ne 0 ]] || where+=(QTWEBENGINE_DISABLE_SANDBOX=1)
# A sanitizer build's agent keeps the options and suppressions of its run.
sanitizer=()
for option in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    [[ -z ${!option:-} ]] || sanitizer+=("$option=${!option}")
done

work=$(mktemp -d)
on_exit rm -rf "$work"
failures=0
fail() {
    echo "snapshot: $*" >&2
    failures=$((failures + 1))
}

start_virtual_printer "$build" "$work/printer" "$work/printer.log"
port=$printer_port
printer="tcp:127.0.0.1:$port"
start_demo_service "$build" "$work/service.log" 4
service_port=${service##*:}
await_line "$work/service.log" '^код привязки: ' >/dev/null
mapfile -t codes < <(sed -nE 's/^код привязки: //p' "$work/service.log")
python3 "$root/tests/snapshot/make_labels.py" "$work"
printf 'SIZE 58 mm, 40 mm\r\nGAP 2 mm, 0 mm\r\nCLS\r\nBAR 20,20,300,40\r\nPRINT 1\r\n' >"$work/label.tspl"

# Stand-ins for the CUPS tools: one queue, Stand_In, whose jobs finish at
# once. Every call leaves the environment the agent gave it in env.log.
tools="$work/tools"
mkdir -p "$tools"
cat >"$tools/lpstat" <<EOF
#!/bin/sh
{ echo "== \$(basename "\$0") \$*"; env; } >>"$tools/env.log"
case "\$(basename "\$0") \$*" in
"lpstat -e") echo Stand_In ;;
"lpstat -v") echo "device for Stand_In: socket://127.0.0.1:9" ;;
"lpstat -p Stand_In") echo "printer Stand_In is idle.  enabled since Thu 01 Jan 2026" ;;
lp\ *) cat >"$tools/lp.stdin"; echo "request id is Stand_In-1 (1 file(s))" ;;
esac
exit 0
EOF
chmod 755 "$tools/lpstat"
ln -s lpstat "$tools/lp"
ln -s lpstat "$tools/cancel"

# run NAME [VARIABLE=VALUE...]: starts the agent with a fresh home (a paired
# one when NAME's folder already holds a configuration).
run() {
    local name=$1
    shift
    local dir="$work/$name"
    mkdir -p "$dir/home/.config/Tolvane" "$dir/shots"
    mkdir -p "$dir/run" && chmod 0700 "$dir/run"
    [[ -f "$dir/home/.config/Tolvane/config.json" ]] ||
        printf '{"network": ["127.0.0.1:%s"]}' "$port" >"$dir/home/.config/Tolvane/config.json"
    env -i PATH="$tools:/usr/bin:/bin" LANG=C.UTF-8 HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
        XDG_RUNTIME_DIR="$dir/run" "${where[@]}" "${sanitizer[@]}" ZENTREL_USB_DIRECT=0 \
        ZENTREL_NO_AUTOSTART=1 ZENTREL_NO_LEGACY=1 ZENTREL_SERVER="$service" ZENTREL_TEST_TIMESCALE="$scale" \
        ZENTREL_SNAPSHOT="$dir/shots/shot" "$@" "$agent" >"$dir/agent.log" 2>&1 &
    agent_pid=$!
    pids+=("$agent_pid")
}

# A run that ends itself must do so with status 0 within a minute.
await_exit() {
    local name=$1 status=0
    for _ in $(seq 600); do
        kill -0 "$agent_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$agent_pid" 2>/dev/null; then
        fail "$name: the agent did not end"
        kill "$agent_pid"
    fi
    wait "$agent_pid" || status=$?
    [[ $status -eq 0 ]] || fail "$name: the agent ended with status $status"
}

# compare NAME COUNT [HEIGHT]: exactly COUNT snapshots, each with its three
# pictures in their sizes (the window HEIGHT points tall, 504 unless given),
# and the reports as the golden file has them.
compare() {
    local name=$1 count=$2 height=${3:-504} shots="$work/$1/shots" got="$work/$1.txt"
    if [[ -n "$screens" ]]; then
        for k in $(seq "$count"); do
            cp "$shots/shot-$k.png" "$screens/$name-$k.png" 2>/dev/null || true
            cp "$shots/shot-$k-menuicon.png" "$screens/$name-$k-tray.png" 2>/dev/null || true
        done
        return
    fi
    local reports
    reports=$(find "$shots" -name 'shot-*-menu.txt' | wc -l)
    [[ $reports -eq $count ]] || fail "$name: $reports snapshots, not $count"
    : >"$got"
    for k in $(seq "$count"); do
        local stem="$shots/shot-$k"
        file "$stem.png" | grep -q "PNG image data, 500 x $height," || fail "$name: $stem.png: $(file -b "$stem.png")"
        file "$stem-dock.png" | grep -q 'PNG image data, 256 x 256, 8-bit/color RGBA' ||
            fail "$name: $stem-dock.png: $(file -b "$stem-dock.png")"
        file "$stem-menuicon.png" | grep -q 'PNG image data, 36 x 36, 8-bit/color RGBA' ||
            fail "$name: $stem-menuicon.png: $(file -b "$stem-menuicon.png")"
        echo "--- снимок $k" >>"$got"
        sed -E "s/127\.0\.0\.1:$port\b/127.0.0.1:PORT/g; s/127\.0\.0\.1:$service_port\b/127.0.0.1:SERVICE/g; s/в [0-9]{2}:[0-9]{2} на/в ЧЧ:ММ на/g; s/печати [0-9-]{10} [0-9-]{8}\.zip/печати ДАТА.zip/g" \
            "$stem-menu.txt" >>"$got" 2>/dev/null || true
    done
    if [[ $update -eq 1 ]]; then
        cp "$got" "$golden/$name.txt"
    elif ! diff -u "$golden/$name.txt" "$got"; then
        fail "$name: the reports differ from $golden/$name.txt"
    fi
}

# grab_screen AFTER FILE [SETTLE]: on a display run, once the snapshot report
# AFTER is written (and SETTLE seconds more for a web page to draw), the whole
# screen into FILE (the web windows are windows of their own, which the
# window's snapshot does not show).
grab_screen() {
    local after=$1 into=$2 settle=${3:-0}
    [[ -n "$screens" ]] || return 0
    command -v xwd >/dev/null || { echo "snapshot: xwd missing (package x11-apps)" >&2; return 0; }
    for _ in $(seq 300); do
        [[ -f "$after" ]] && break
        sleep 0.1
    done
    sleep "$settle"
    xwd -root -silent -out "$work/screen.xwd" && python3 "$root/tests/snapshot/xwd_png.py" "$work/screen.xwd" "$into" ||
        echo "snapshot: no screen picture for $into" >&2
}

printed() { find "$work/printer" -name 'job-*.bin' 2>/dev/null | wc -l; }

# Nothing but the prefix: one snapshot, and the agent keeps running.
run start
await_line "$work/start/agent.log" 'запущен' >/dev/null
for _ in $(seq 300); do
    [[ -f "$work/start/shots/shot-1-menu.txt" ]] && break
    sleep 0.1
done
grab_screen "$work/start/shots/shot-1-menu.txt" "$screens/start-screen.png"
sleep "$(awk "BEGIN { print 10 / $scale }")"  # two snapshots' time
kill -0 "$agent_pid" 2>/dev/null || fail "start: the agent ended by itself"
kill "$agent_pid"
wait "$agent_pid" || true
compare start 1

# The drop panel: the virtual printer chosen, a PNG and a PDF dropped.
run drop ZENTREL_TEST_DROP_PRINTER="$printer" ZENTREL_TEST_DROP="$work/label.png,$work/label.pdf" ZENTREL_TEST_QUIT=1
await_exit drop
compare drop 3
[[ $(printed) -eq 2 ]] || fail "drop: $(printed) labels reached the printer, not 2"

# Pairing: a code the service never gave, then a good one.
run pairing ZENTREL_TEST_CODES="ABCD-EF23,${codes[0]}" ZENTREL_TEST_QUIT=1
await_exit pairing
compare pairing 4

# paired_home NAME CODE: a home whose agent is paired with the service.
paired_home() {
    local name=$1 code=$2
    mkdir -p "$work/$name/home/.config/Tolvane"
    printf '{"network": ["127.0.0.1:%s"]}' "$port" >"$work/$name/home/.config/Tolvane/config.json"
    HOME="$work/$name/home" XDG_CONFIG_HOME="$work/$name/home/.config" ZENTREL_SERVER="$service" \
        "$agent" pair "$code" >"$work/$name-pair.log" 2>&1 || fail "$name: pairing failed: $(cat "$work/$name-pair.log")"
}

# Print here on a paired installation, then the rotation box.
paired_home here "${codes[1]}"
run here ZENTREL_TEST_HERE="$printer=58x40" ZENTREL_TEST_FLIP=1 ZENTREL_TEST_QUIT=1
await_exit here
compare here 3
curl -fsS "$service/settings" | python3 -c '
import json, sys
entry = json.load(sys.stdin).get(sys.argv[1], {})
held = (entry.get("w"), entry.get("h"), entry.get("gap"), entry.get("flip"))
sys.exit(0 if held == (58, 40, 2, True) else "the service holds %r" % (held,))
' "$printer" || fail "here: the demo service does not hold 58x40 rotated"

# Two server labels before the start: one prints, the next finds no printer.
# The tray warns and the window keeps the printed one's trace; real waits,
# so that both jobs are done before the snapshot.
paired_home tray "${codes[3]}"
curl -fsS --data-binary @"$work/label.tspl" "$service/jobs?printer=$printer" >/dev/null
curl -fsS --data-binary @"$work/label.tspl" "$service/jobs?printer=tcp:127.0.0.1:1" >/dev/null
run tray ZENTREL_TEST_EXTRA=1 ZENTREL_TEST_QUIT=1 ZENTREL_TEST_TIMESCALE=1
await_exit tray
compare tray 2 504
[[ $(printed) -eq 3 ]] || fail "tray: $(printed) labels in all reached the printer, not 3"

# Show modes by name; an unknown name takes no snapshot.
run show ZENTREL_TEST_SHOW=menubar,dock,both,tray ZENTREL_TEST_QUIT=1
await_exit show
compare show 4

# A printer ID without "=" saves nothing, and the rotation click is skipped;
# the file dropped on the CUPS stand-in reaches its lp.
run here-alone ZENTREL_TEST_HERE="$printer" ZENTREL_TEST_FLIP=1 ZENTREL_TEST_DROP_PRINTER=cups:Stand_In \
    ZENTREL_TEST_DROP="$work/label.png" ZENTREL_TEST_QUIT=1
await_exit here-alone
compare here-alone 3
[[ -s "$tools/lp.stdin" ]] || fail "here-alone: nothing reached lp"

# Help while unpaired: the report as a zip on the desktop folder that
# user-dirs.dirs names; then answers simulated without a chat loop to move them.
mkdir -p "$work/help-alone/home/.config"
# shellcheck disable=SC2016 # the file keeps $HOME for the desktop to expand
printf 'XDG_DESKTOP_DIR="$HOME/Рабочий стол"\n' >"$work/help-alone/home/.config/user-dirs.dirs"
run help-alone ZENTREL_TEST_HELP=1 ZENTREL_TEST_CHAT_NEW=2 ZENTREL_TEST_QUIT=1
await_exit help-alone
compare help-alone 3
zips=()
for zip in "$work/help-alone/home/Рабочий стол/Tolvane разбор печати "????-??-??\ ??-??-??.zip; do
    [[ -f "$zip" ]] && zips+=("$zip")
done
if [[ ${#zips[@]} -ne 1 ]]; then
    fail "help-alone: ${#zips[@]} zips on the desktop, not 1"
else
    [[ $(stat -c %a "${zips[0]}") == 600 ]] || fail "help-alone: the zip's mode is $(stat -c %a "${zips[0]}")"
    unzip -tq "${zips[0]}" >/dev/null || fail "help-alone: the zip does not test whole"
    # Not a pipe: grep -q stops reading early, and unzip's SIGPIPE would count as a failure.
    grep -qx report.json <(unzip -Z1 "${zips[0]}") || fail "help-alone: no report.json in the zip"
fi

# Support: the service offers the chat and notices (for the runs below
# only); an answer posted as the demo page's form does, and a notice, wait
# before the agent starts.
for feature in chat notices; do curl -fsS -d "" "$service/features?name=$feature&on=1" >/dev/null; done
curl -fsS --data-urlencode "text=Здравствуйте! Чем помочь?" "$service/chat/answer" >/dev/null
curl -fsS -H 'Content-Type: application/json' \
    -d '{"title": "Новое в Tolvane", "text": "Печать стала быстрее.", "link": "https://tolvane.ru/news"}' \
    "$service/notices" >/dev/null
paired_home support "${codes[2]}"
if [[ -n "$screens" ]]; then
    # The profile window comes with the last snapshot: a run that quit then
    # would be gone before the screen is taken, so this one is ended here.
    run support ZENTREL_TEST_HELP=1 ZENTREL_TEST_WEB=chat,profile,mail
    grab_screen "$work/support/shots/shot-3-menu.txt" "$screens/support-chat-window.png"
    grab_screen "$work/support/shots/shot-4-menu.txt" "$screens/support-profile-window.png" 2
    kill "$agent_pid"
    wait "$agent_pid" || true
else
    run support ZENTREL_TEST_HELP=1 ZENTREL_TEST_WEB=chat,profile,mail ZENTREL_TEST_QUIT=1
    await_exit support
fi
compare support 4
# The report lists the printers that `Tolvane list` shows in that home.
env -i PATH="$tools:/usr/bin:/bin" LANG=C.UTF-8 HOME="$work/support/home" XDG_CONFIG_HOME="$work/support/home/.config" \
    "${sanitizer[@]}" ZENTREL_USB_DIRECT=0 "$agent" list >"$work/support-list.txt" 2>"$work/support-list.err" ||
    fail "support: list failed: $(cat "$work/support-list.err")"
curl -fsS "$service/diag/reports" | python3 -c '
import json, sys
reports = json.load(sys.stdin)
if len(reports) != 1:
    sys.exit("%d reports reached the service, not 1" % len(reports))
listed = [line.rstrip("\n").split(None, 2) for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
sent = [[p["id"], p["kind"], p["name"]] for p in reports[0]["report"]["printers"]]
if not listed or sent != listed:
    sys.exit("the report names %r, list shows %r" % (sent, listed))
' "$work/support-list.txt" || fail "support: the report does not list what «Tolvane list» shows"
curl -fsS "$service/chat/messages" | grep -q '"body": *"Разбор печати от программы: ' ||
    fail "support: no chat message points to the report"
# The report's summary names the printer as the window's menu does.
curl -fsS "$service/chat/messages" | grep -q "; принтер «127\.0\.0\.1:$port»" ||
    fail "support: the chat message names the printer otherwise than the menu"
[[ $(grep -c 'уведомления: 1 новых, первое «Новое в Tolvane»' "$work/support/agent.log") -eq 1 ]] ||
    fail "support: the notice was not shown once"

# The same home again: the notice and the answer are not shown a second
# time, and the notice loop asks after the position it reached.
mkdir -p "$work/support-again"
ln -s "$work/support/home" "$work/support-again/home"
run support-again ZENTREL_TEST_WEB=chat ZENTREL_TEST_QUIT=1
await_exit support-again
compare support-again 2
! grep -q 'уведомления: ' "$work/support-again/agent.log" || fail "support-again: a notice came again"
curl -fsS "$service/notices/asked" | python3 -c '
import json, sys
after = [asked.get("after") for asked in json.load(sys.stdin)]
sys.exit(0 if len(after) >= 2 and after[0] == 0 and after[-1] >= 1 else "the notice loop asked after %r" % after)
' || fail "support-again: the position did not survive the restart"

# No tool the agent started saw a hook variable.
grep -q '^== lp ' "$tools/env.log" || fail "lp was never called"
if grep -E '^(ZENTREL_SNAPSHOT|ZENTREL_TEST_(DROP_PRINTER|DROP|HELP|CODES|HERE|FLIP|SHOW|BACKUP_DIR|WEB|CHAT_NEW|EXTRA|QUIT))=' \
    "$tools/env.log"; then
    fail "a tool inherited a hook variable"
fi

if [[ $failures -gt 0 ]]; then
    for log in "$work"/*/agent.log; do
        echo "== $log" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
fi
[[ -n "$screens" ]] && exit 0
echo "snapshot: every run as its golden file says"
