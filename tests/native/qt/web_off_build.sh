#!/usr/bin/env bash
# The second web build: the window module and its tests configured with
# -DTOLVANE_WEBENGINE=OFF, so the browser fallback is what a build without Qt
# WebEngine really runs. Arguments: the source folder and a build folder.
set -euo pipefail
src=$1
out=$2
mkdir -p "$out"
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_WEBENGINE=OFF >"$out/configure.log"
grep -q "Web windows: the desktop's browser" "$out/configure.log"
cmake --build "$out" --target native_qt_test tolvane_window -j 3 >"$out/build.log"
if readelf -d "$out/Tolvane.app/Contents/MacOS/libtolvane-window.so" | grep -q WebEngine; then
    echo "web-off: the module still needs Qt WebEngine" >&2
    exit 1
fi
if [[ -e "$out/Tolvane.app/Contents/MacOS/libtolvane-web.so" ]]; then
    echo "web-off: a web module was built" >&2
    exit 1
fi
tests=$out/src/native/qt/native_qt_test
if "$tests" --gtest_list_tests | grep -q '^WebWindows\.'; then
    echo "web-off: the WebEngine tests were built" >&2
    exit 1
fi
QT_QPA_PLATFORM=offscreen "$tests" --gtest_filter='BrowserBuild.*:Notifications.*:Unread.*:WebRules.*'
