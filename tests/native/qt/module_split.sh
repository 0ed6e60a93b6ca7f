#!/usr/bin/env bash
# The window module loads no web engine, not even through another library;
# the web module needs it and shows its entry.
#   tests/native/qt/module_split.sh WINDOW_MODULE WEB_MODULE
set -euo pipefail
window=$1
web=$2
if ldd "$window" | grep -E 'libQt6(WebEngine|Quick|Qml|WebChannel|Positioning)' >&2; then
    echo "module split: $window loads the libraries above" >&2
    exit 1
fi
readelf -dW "$web" | grep -q 'NEEDED.*\[libQt6WebEngineWidgets' || {
    echo "module split: $web does not need Qt WebEngine" >&2
    exit 1
}
nm -D --defined-only "$web" | grep -qE ' T zt_web_entry$' || {
    echo "module split: $web has no zt_web_entry" >&2
    exit 1
}
