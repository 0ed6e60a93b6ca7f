#!/usr/bin/env bash
# The whole agent on this computer: a local demo service stands in for the
# server, a virtual label printer for the printer. The agent pairs with a code
# from the service, two demo labels (TSPL and ZPL) are queued, and the agent
# prints them; the printer writes a PNG preview of each.
#   scripts/demo.sh          keeps running until Ctrl-C (queue more on the demo page)
#   scripts/demo.sh --once   exits after the two labels: 0 only when both printed
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
cd "$root"
once=0
[[ "${1:-}" == "--once" ]] && once=1

# The test suite runs this on a finished build: TOLVANE_SKIP_SETUP=1.
[[ "${TOLVANE_SKIP_SETUP:-}" == 1 ]] || bash scripts/setup.sh
build=$(build_dir)
agent="$build/Tolvane.app/Contents/MacOS/Tolvane"
demo="${TOLVANE_DEMO_DIR:-$build/demo}"

trap 'exit 130' INT TERM

rm -rf "$demo"
mkdir -p "$demo/home/.config/Tolvane" "$demo/printer" "$demo/labels"
mkdir -m 0700 "$demo/run"

start_virtual_printer "$build" "$demo/printer" "$demo/printer.log"

start_demo_service "$build" "$demo/service.log" 1
code=$(await_line "$demo/service.log" '^код привязки: ' | sed -E 's/^код привязки: //')

# A fresh data folder whose network printer is the virtual one.
export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" XDG_DATA_HOME="$demo/home/.local/share"
export XDG_RUNTIME_DIR="$demo/run"
# The demo agent registers no login item and stops no other agent on this computer.
export ZENTREL_NO_AUTOSTART=1 ZENTREL_NO_LEGACY=1
export ZENTREL_SERVER="$service"
printf '{"network": ["127.0.0.1:%s"]}' "$printer_port" >"$XDG_CONFIG_HOME/Tolvane/config.json"
printer_id="tcp:127.0.0.1:$printer_port"

"$agent" pair "$code"
"$agent" >"$demo/agent.out" 2>&1 &
pids+=($!)

"$build/tools/demo-labels/demo-labels" "$demo/labels" >/dev/null
for label in demo.tspl demo.zpl; do
    curl -fsS -H "Content-Type: application/octet-stream" --data-binary "@$demo/labels/$label" "$service/jobs?printer=$printer_id" >/dev/null
done

# Both jobs reported back by the agent, printed or failed.
jobs_json=""
count() { { grep -oE "$1" <<<"$jobs_json" || true; } | wc -l; }
for _ in $(seq 300); do
    jobs_json=$(curl -fsS "$service/jobs")
    reported=$(count '"state": *"(printed|failed)"')
    [[ $reported -ge 2 ]] && break
    sleep 0.1
done

echo
echo "== задания на демо-сервере"
grep -oE '"id": *"[^"]*"|"format": *"[^"]*"|"state": *"[^"]*"|"error": *"[^"]*"' <<<"$jobs_json" |
    paste -d' ' - - - - | sed -E 's/"([a-z]+)": */\1=/g'
echo "== предпросмотр этикеток на виртуальном принтере"
ls "$demo/printer"/*.png 2>/dev/null || echo "(нет)"
echo "== журнал помощника: $XDG_CONFIG_HOME/Tolvane/agent.log"

# With an Avahi daemon on this computer the virtual printer is announced as a
# network printer, and the agent finds it by itself.
if command -v avahi-publish >/dev/null && command -v avahi-browse >/dev/null && avahi-browse -at >/dev/null 2>&1; then
    avahi-publish -s "Tolvane демо-принтер" _pdl-datastream._tcp "$printer_port" "ty=TSC TE200" \
        >"$demo/publish.log" 2>&1 &
    pids+=($!)
    if await_line "$demo/publish.log" 'Established' >/dev/null; then
        echo "== найден в сети"
        "$agent" list | grep "найден в сети" || echo "(не найден)"
    fi
else
    echo "== поиск в сети: демона Avahi нет, найденных принтеров не будет"
fi

printed=$(count '"state": *"printed"')
if [[ $once -eq 1 ]]; then
    if [[ $printed -eq 2 ]]; then
        echo "demo: обе этикетки напечатаны"
        exit 0
    fi
    echo "demo: напечатано $printed из 2" >&2
    cat "$demo/agent.out" >&2
    exit 1
fi

echo
echo "Демо-страница: $service/ — ещё этикетки: curl -H 'Content-Type: application/octet-stream' --data-binary @файл.tspl '$service/jobs?printer=$printer_id'"
echo "Остановить: Ctrl-C"
wait
