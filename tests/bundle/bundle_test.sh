#!/usr/bin/env bash
# The release bundle on a desktop without the build's packages: made by
# scripts/release.sh from the build tree, every ELF file in it must find its
# libraries in Contents/Frameworks or among the base system's; the archive,
# unpacked under a fresh HOME's Applications folder, must run inside a
# bubblewrap sandbox whose /usr/lib holds only the base libraries, and print a
# label queued on the demo service on the virtual printer, and a dropped PDF.
#   tests/bundle/bundle_test.sh BUILD_DIR KEY_FILE
set -euo pipefail
# shellcheck source=../../scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
build=$(cd "$1" && pwd)
key=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bundle.XXXXXX")
on_exit rm -rf "$work"
fail() {
    echo "bundle test: $*" >&2
    exit 1
}

# The base set (file names) as the install step excludes it; everything else
# must be in the bundle.
base=$(sed -nE 's/^TOLVANE_BASE_LIBRARIES:INTERNAL=//p' "$build/CMakeCache.txt")
[[ -n $base ]] || fail "no TOLVANE_BASE_LIBRARIES in $build/CMakeCache.txt"
base="^(${base//;/|})"
# What the sandbox must not offer from the system.
hidden='(Qt6|curl|usb|png|jpeg|archive)'
# glibc and the C++ runtime are the system's: the newest symbol versions the
# bundle may ask for are Debian 12's (glibc 2.36, GCC 12), so it runs there
# and on every later desktop.
max_version=(GLIBC 2.36 GLIBCXX 3.4.30)

is_elf() { [[ $(head -c4 "$1" | tr -d '\0') == $'\x7fELF' ]]; }
elf_files() { find "$1" -type f | while read -r f; do if is_elf "$f"; then echo "$f"; fi; done; }

# Every ELF file: a relative RUNPATH to Contents/Frameworks, no old-style RPATH,
# each needed library inside the bundle or a base one, nothing "not found".
# Prints the system libraries the bundle ends up loading (the sandbox offers those).
check_bundle() {
    local app=$1
    local frameworks
    frameworks=$(realpath "$app/Contents/Frameworks")
    for f in Contents/MacOS/Tolvane Contents/MacOS/libtolvane-window.so Contents/MacOS/libtolvane-archive.so \
        Contents/MacOS/libtolvane-pdf.so \
        Contents/MacOS/qt.conf \
        Contents/PlugIns/platforms/libqxcb.so Contents/PlugIns/platforms/libqoffscreen.so \
        Contents/PlugIns/platforms/libqwayland-egl.so Contents/PlugIns/wayland-shell-integration/libxdg-shell.so \
        Contents/PlugIns/platformthemes/libqxdgdesktopportal.so \
        Contents/Resources/tolvane.svg Contents/Resources/tolvane.desktop \
        Contents/Resources/udev/60-tolvane-usb-printers.rules Contents/Resources/udev/README.md; do
        [[ -f $app/$f ]] || fail "$app: no $f"
    done
    # The web engine's helper reads its own qt.conf, or looks for its
    # resources in the system's Qt and ends the page.
    if [[ -e $app/Contents/Helpers/QtWebEngineProcess ]]; then
        cmp -s "$app/Contents/Helpers/qt.conf" "$app/Contents/MacOS/qt.conf" || fail "$app: no Contents/Helpers/qt.conf"
        [[ -f $app/Contents/MacOS/libtolvane-web.so ]] || fail "$app: the engine's helper without Contents/MacOS/libtolvane-web.so"
    fi
    # The engine is the web module's alone, loaded when a page opens.
    if ldd "$app/Contents/MacOS/libtolvane-window.so" | grep -E 'libQt6(WebEngine|Quick|Qml)' >&2; then
        fail "$app: the window module needs the libraries above"
    fi
    [[ -z $(find "$app" -type l) ]] || fail "$app: symbolic links in the bundle"
    while read -r f; do
        local dyn runpath dir
        dyn=$(readelf -dW "$f")
        grep -q '(RPATH)' <<<"$dyn" && fail "$f: has RPATH instead of RUNPATH"
        runpath=$(sed -nE 's/.*\(RUNPATH\).*\[(.*)\]$/\1/p' <<<"$dyn")
        # shellcheck disable=SC2016 # the loader's $ORIGIN, not the shell's
        [[ $runpath == '$ORIGIN'* && $runpath != *:* ]] || fail "$f: RUNPATH «$runpath» is not one \$ORIGIN folder"
        dir=$(realpath -m "$(dirname "$f")/${runpath#\$ORIGIN}")
        [[ $dir == "$frameworks" ]] || fail "$f: RUNPATH leads to $dir, not Contents/Frameworks"
        local lddout
        lddout=$(ldd "$f") || fail "$f: ldd failed: $lddout"
        grep -q 'not found' <<<"$lddout" && fail "$f: $(grep 'not found' <<<"$lddout")"
        while read -r need; do
            [[ $need =~ $base ]] && continue
            local at
            at=$(awk -v n="$need" '$1 == n && $2 == "=>" { print $3 }' <<<"$lddout")
            [[ -n $at && $(realpath "$at") == "$frameworks"/* ]] ||
                fail "$f: $need comes from the system (${at:-?}), not from the bundle"
        done < <(sed -nE 's/.*\(NEEDED\).*\[(.*)\]$/\1/p' <<<"$dyn")
        # A library of the bundle is loaded only after the program, the module
        # or a plugin that needs it, so only those show what the process loads.
        if [[ $f != "$app/Contents/Frameworks/"* ]]; then
            awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' <<<"$lddout" |
                while read -r lib; do [[ $(realpath "$lib") == "$frameworks"/* ]] || echo "$lib"; done
        fi
        local versions i v
        versions=$(readelf -VW "$f")
        for ((i = 0; i < ${#max_version[@]}; i += 2)); do
            local lib=${max_version[i]} max=${max_version[i + 1]}
            # shellcheck disable=SC2013 # version numbers, one word each
            for v in $(grep -oE "Name: ${lib}_[0-9.]+" <<<"$versions" | sed "s/.*${lib}_//" | sort -uV); do
                [[ $(printf '%s\n%s\n' "$v" "$max" | sort -V | tail -1) == "$max" ]] ||
                    fail "$f: needs ${lib}_$v, newer than the base system's $max"
            done
        done
    done < <(elf_files "$app") | sort -u >"$work/system-libs.$$"
    local count
    count=$(elf_files "$app" | wc -l)
    ((count >= 20)) || fail "$app: only $count ELF files"
    if grep -E "$hidden" "$work/system-libs.$$" >&2; then fail "$app: loads the libraries above from the system"; fi
    cat "$work/system-libs.$$"
}

# --- the bundle, straight from the install step
out=$work/out
bash "$root/scripts/release.sh" --build "$build" --archive-only --key "$key" --out "$out" >/dev/null
app=$out/bundle/Tolvane.app
check_bundle "$app" >"$work/base-libs"
version=$("$build/Tolvane.app/Contents/MacOS/Tolvane" version)
[[ $("$app/Contents/MacOS/Tolvane" version) == "$version" ]] || fail "the bundle's version differs from the build's"

# --- the archive: its name, its digest, entries only under Tolvane.app/
ver=$(sed -nE 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="Tolvane-$ver-linux-$(uname -m).tar.gz"
[[ -f $out/$name && -f $out/$name.sha256 ]] || fail "no $name with its .sha256 in $(ls "$out")"
(cd "$out" && sha256sum -c --quiet "$name.sha256") || fail "$name.sha256 does not match"
grep -q "\"$(cut -d' ' -f1 "$out/$name.sha256")\"" "$out/${name%.tar.gz}.json" || fail "the manifest names another digest"
if tar -tzf "$out/$name" | grep -vE '^(\./)?Tolvane\.app(/|$)'; then fail "$name: entries outside Tolvane.app"; fi
home=$work/home
mkdir -p "$home/Applications" "$home/.config/Tolvane" "$work/run"
chmod 0700 "$work/run"
tar -xzf "$out/$name" -C "$home/Applications"
app=$home/Applications/Tolvane.app
check_bundle "$app" >>"$work/base-libs"
sort -u -o "$work/base-libs" "$work/base-libs"

# --- the sandbox: the unpacked bundle with only the base libraries under /usr/lib
if ! command -v bwrap >/dev/null; then
    echo "bundle test: bwrap is not installed: the sandbox part is skipped"
    exit 0
fi
if ! why=$(bwrap --ro-bind / / --dev /dev --proc /proc --unshare-pid true 2>&1); then
    echo "bundle test: bwrap cannot run here ($why): the sandbox part is skipped"
    exit 0
fi
arch_dir=/usr/lib/$(gcc -print-multiarch)
box=(bwrap --die-with-parent --unshare-pid --unshare-ipc --unshare-uts --clearenv
    --tmpfs / --proc /proc --dev /dev --tmpfs /tmp
    --ro-bind /etc /etc --ro-bind /usr/share /usr/share
    --symlink usr/lib /lib --symlink usr/lib64 /lib64 --symlink usr/bin /bin --dir /usr/bin
    --dir "$arch_dir" --bind "$work" "$work"
    --setenv PATH /usr/bin --setenv LANG C.UTF-8 --setenv HOME "$home"
    --setenv XDG_CONFIG_HOME "$home/.config" --setenv XDG_DATA_HOME "$home/.local/share"
    --setenv XDG_RUNTIME_DIR "$work/run" --setenv ZENTREL_NO_AUTOSTART 1 --setenv ZENTREL_NO_LEGACY 1)
# A sanitizer build's agent keeps the options of its run and their suppression files.
for option in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    [[ -z ${!option:-} ]] || box+=(--setenv "$option" "${!option}")
done
[[ -z ${ASAN_OPTIONS:-}${TSAN_OPTIONS:-} ]] || box+=(--ro-bind "$root/scripts/sanitizers" "$root/scripts/sanitizers")
while read -r lib; do
    box+=(--ro-bind "$(realpath "$lib")" "$arch_dir/$(basename "$lib")")
done <"$work/base-libs"
loader=$(readelf -lW "$app/Contents/MacOS/Tolvane" | sed -nE 's/.*interpreter: (.*)\]$/\1/p')
box+=(--ro-bind "$(realpath "$loader")" "/usr${loader#/usr}")
agent=$app/Contents/MacOS/Tolvane

# The sandbox really hides the build's libraries (a sanitizer build's loader
# stops at the sanitizer's runtime, which is the build's too).
"${box[@]}" --ro-bind "$build/Tolvane.app/Contents/MacOS/Tolvane" /tmp/Tolvane "$loader" --list /tmp/Tolvane \
    >"$work/hidden.out" 2>&1 || true
grep -qE "lib[^ ]*($hidden|[at]san)[^ ]*\.so[^ ]*( => not found|: cannot open)" "$work/hidden.out" || fail "sandbox: $(cat "$work/hidden.out")"

while read -r f; do
    [[ $f == "$app/Contents/Frameworks/"* ]] && continue
    listed=$("${box[@]}" "$loader" --list "$f" 2>&1) || true
    if grep 'not found' <<<"$listed"; then fail "sandbox: $f misses the libraries above"; fi
done < <(elf_files "$app")
[[ $("${box[@]}" "$agent" version) == "$version" ]] || fail "Tolvane version in the sandbox"

mkdir -p "$work/printer" "$work/labels"
start_virtual_printer "$build" "$work/printer" "$work/printer.log"
port=$printer_port
start_demo_service "$build" "$work/service.log" 1
code=$(await_line "$work/service.log" '^код привязки: ' | sed -E 's/^код привязки: //')
printf '{"network": ["127.0.0.1:%s"]}' "$port" >"$home/.config/Tolvane/config.json"
box+=(--setenv ZENTREL_SERVER "$service")
"${box[@]}" "$agent" list >"$work/list.out" 2>&1 || fail "Tolvane list in the sandbox: $(cat "$work/list.out")"
grep -q "tcp:127.0.0.1:$port" "$work/list.out" || fail "Tolvane list in the sandbox: $(cat "$work/list.out")"

"${box[@]}" "$agent" pair "$code" >"$work/pair.out" 2>&1 || fail "pairing in the sandbox: $(cat "$work/pair.out")"
"${box[@]}" --setenv QT_QPA_PLATFORM offscreen --setenv QT_DEBUG_PLUGINS 1 "$agent" >"$work/agent.out" 2>&1 &
desktop=$!
pids+=("$desktop")
"$build/tools/demo-labels/demo-labels" "$work/labels" >/dev/null
curl -fsS -H "Content-Type: application/octet-stream" --data-binary "@$work/labels/demo.tspl" \
    "$service/jobs?printer=tcp:127.0.0.1:$port" >/dev/null
state=""
for _ in $(seq 300); do
    state=$(curl -fsS "$service/jobs" | grep -oE '"state": *"[a-z]+"' | head -1)
    [[ $state =~ (printed|failed) ]] && break
    kill -0 "$desktop" 2>/dev/null || break
    sleep 0.1
done
[[ $state =~ printed ]] || fail "the label was not printed from the sandbox ($state): $(cat "$work/agent.out")"
# The printer draws its preview after the agent has sent the last byte.
for _ in $(seq 100); do
    if compgen -G "$work/printer/*.png" >/dev/null; then break; fi
    sleep 0.1
done
compgen -G "$work/printer/*.png" >/dev/null || fail "the virtual printer drew no label"
# The window module came up on the bundle's own offscreen plugin.
grep -q "$app/Contents/PlugIns/platforms" "$work/agent.out" || fail "Qt did not look in the bundle's PlugIns: $(cat "$work/agent.out")"
# At rest, with no page opened and no PDF drawn, the agent holds the window
# module and neither the web engine nor the PDF layer.
maps=""
for proc in /proc/[0-9]*; do
    [[ $(readlink "$proc/exe" 2>/dev/null) == "$agent" ]] && maps=$(cat "$proc/maps") && break
done
[[ $maps == *libtolvane-window.so* ]] || fail "the agent's window module is not loaded"
if grep -E 'libQt6(WebEngine|Quick|Qml)|libtolvane-(web|pdf|archive)|libarchive|libmujs' <<<"$maps" >&2; then
    fail "the resting agent loaded the above"
fi
if grep -E "$arch_dir/qt6" "$work/agent.out"; then fail "Qt looked for the system's plugins"; fi
# A dropped PDF loads the PDF module on the bundle's libraries.
printf '{"printer": "tcp:127.0.0.1:%s"}' "$port" >"$home/.config/Tolvane/drop.json"
cp "$root/tests/fixtures/pdf_label_58x40.pdf" "$work/labels/"
"${box[@]}" "$agent" "$work/labels/pdf_label_58x40.pdf" >"$work/drop.out" 2>&1 ||
    fail "a PDF dropped in the sandbox: $(cat "$work/drop.out")"
echo "bundle test: $(wc -l <"$work/base-libs") base libraries, the sandboxed bundle printed the label and a PDF"
