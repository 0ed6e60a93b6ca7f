#!/usr/bin/env bash
# The arm64 agent on this x86-64 machine, under qemu-user: builds the arm64
# tree (scripts/setup.sh --arch arm64, into BUILD/arm64), runs its tests of
# the folders that reach no desktop (ctest -L emulated), makes its release
# archive and package, then runs the archive's agent headless beside this
# build's: each pairs with the demo service, prints a TSPL and a ZPL label
# from the server and the same PDF, PNG and JPEG as TSPL and ZPL on a
# virtual printer, and the two printers must have received the same bytes.
#   scripts/arm64-test.sh [BUILD_DIR]      exit 77: cannot run here (skipped)
# TOLVANE_ARM64_BUILD: the arm64 tree (default BUILD_DIR/arm64).
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$(cd "${1:-${TOLVANE_BUILD_DIR:-$root/build}}" && pwd)
arm_build=${TOLVANE_ARM64_BUILD:-$build/arm64}
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-arm64.XXXXXX")
on_exit rm -rf "$work"
await_tenths=600 # the emulated agent starts in seconds, not tenths
skip() {
    echo "arm64 test: $*: skipped"
    exit 77
}
fail() {
    echo "arm64 test: $*" >&2
    exit 1
}
step() { echo "arm64 test: $1 in $((SECONDS - t)) s"; }

[[ $(uname -m) == x86_64 ]] || skip "the cross build runs on x86-64 machines"
grep -qE -- '-fsanitize|^TOLVANE_SANITIZE:STRING=.' "$build/CMakeCache.txt" &&
    skip "the arm64 run goes with the plain build, not a sanitizer one"
bash "$root/scripts/install-packages.sh" "$root/scripts/arm64-host-packages.txt" "arm64 test"
# shellcheck source=arm64-common.sh
source "$root/scripts/arm64-common.sh"
why=$(arm64_register_qemu 2>&1) || skip "qemu-user cannot run arm64 programs here: $why"
t=$SECONDS
sysroot=$(arm64_sysroot) || skip "no arm64 root: see $arm64_cache/mmdebstrap.log"
step "the arm64 root"
export QEMU_LD_PREFIX=$sysroot
[[ $(cd "$work" && "$sysroot/usr/bin/true" && echo runs) == runs ]] || skip "an arm64 program does not run through binfmt_misc"

# --- build and unit tests
t=$SECONDS
TOLVANE_BUILD_DIR=$arm_build \
    TOLVANE_CONFIGURE_ARGS="-DCMAKE_COMPILE_WARNING_AS_ERROR=ON ${TOLVANE_CONFIGURE_ARGS:-}" \
    TOLVANE_BUILD_TARGETS="base_test core_test printers_test render_test drop_test update_test backup_test Tolvane" \
    bash "$root/scripts/setup.sh" --arch arm64 >"$work/build.log" 2>&1 || fail "the arm64 build failed: $(grep -E 'error|FAILED' "$work/build.log" | head -20)"
step "the arm64 build"
t=$SECONDS
ctest --test-dir "$arm_build" -L emulated -j "$(nproc)" --timeout 900 --output-on-failure >"$work/ctest.log" 2>&1 ||
    fail "arm64 tests under qemu: $(grep -E '\(Failed\)|\(Timeout\)|tests passed' "$work/ctest.log")"
step "$(grep -E 'tests passed' "$work/ctest.log")"

# --- the release: archive and package, beside this build's package in one repository
t=$SECONDS
key=$build/update-test/key/update.key apt_key=$build/update-test/apt-key
stop_gpg_agent() { gpgconf --homedir "$apt_key" --kill gpg-agent 2>/dev/null; }
on_exit stop_gpg_agent
if bash "$root/scripts/release.sh" --arch amd64 --build "$arm_build" --key "$key" --archive-only \
    --out "$work/refused" >"$work/refused.log" 2>&1; then
    fail "release.sh made an amd64 release from the arm64 build"
fi
grep -q 'makes releases for «linux-arm64», not for amd64' "$work/refused.log" || fail "refusal: $(cat "$work/refused.log")"
bash "$root/scripts/release.sh" --build "$build" --key "$key" --apt-key "$apt_key" --apt-url http://127.0.0.1:9/ \
    --out "$work/release" >/dev/null
rm -rf "$work/release/bundle" "$work/release"/Tolvane-*
bash "$root/scripts/release.sh" --arch arm64 --build "$arm_build" --key "$key" --apt-key "$apt_key" \
    --apt-url http://127.0.0.1:9/ --out "$work/release" >"$work/release.log"
version=$(sed -nE 's/^CMAKE_PROJECT_VERSION:[A-Z]+=//p' "$arm_build/CMakeCache.txt")
archive=$work/release/Tolvane-$version-linux-aarch64.tar.gz
[[ -f $archive ]] || fail "no $archive: $(cat "$work/release.log")"
grep -q '"platform": "linux-arm64"' "${archive%.tar.gz}.json" || fail "manifest: $(cat "${archive%.tar.gz}.json")"
[[ $(dpkg-deb -f "$work/release/tolvane_${version}_arm64.deb" Architecture) == arm64 ]] || fail "the arm64 package"
for arch in amd64 arm64; do
    grep -qx "Filename: ./tolvane_${version}_$arch.deb" "$work/release/apt/Packages" ||
        fail "the repository lacks the $arch package: $(cat "$work/release/apt/Packages")"
done
grep -qx 'Architectures: amd64 arm64' "$work/release/apt/Release" || fail "Release: $(cat "$work/release/apt/Release")"
step "archive $(du -m "$archive" | cut -f1) MB, package $(du -m "$work/release/tolvane_${version}_arm64.deb" | cut -f1) MB"
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
arm_agent=$work/unpacked/Tolvane.app/Contents/MacOS/Tolvane
file -b "$arm_agent" | grep -q 'ARM aarch64' || fail "the archive's program: $(file -b "$arm_agent")"
[[ $("$arm_agent" version) == "$version" ]] || fail "the archive's program does not run under qemu"

# --- the two agents, headless, side by side
start_demo_service "$build" "$work/service.log" 2
two_codes() { (($(grep -c '^код привязки: ' "$work/service.log") >= 2)); }
await_true 200 two_codes || fail "the demo service gave no two codes: $(cat "$work/service.log")"
mapfile -t codes < <(sed -nE 's/^код привязки: //p' "$work/service.log")
((${#codes[@]} == 2)) || fail "the demo service gave no two codes: $(cat "$work/service.log")"
"$build/tools/demo-labels/demo-labels" "$work/labels" >/dev/null
python3 "$root/bench/drop_labels_pdf.py" 2 "$work/labels/label.pdf"
pdftoppm -r 150 -f 1 -singlefile -png "$work/labels/label.pdf" "$work/labels/picture"
pdftoppm -r 150 -f 2 -singlefile -jpeg "$work/labels/label.pdf" "$work/labels/picture"

printed_jobs() { curl -fsS "$service/jobs" | { grep -oE '"state": *"printed"' || true; } | wc -l; }
printed_at_least() { (($(printed_jobs) >= $1)); }

# run_agent NAME PROGRAM CODE: pairs, prints the server's two labels, then
# the three files once per language; the printer's jobs land in NAME/printer.
run_agent() {
    local name=$1 program=$2 code=$3 home=$work/$1 before port lang
    mkdir -p "$home/.config/Tolvane" "$home/printer"
    mkdir -m 0700 "$home/run"
    start_virtual_printer "$build" "$home/printer" "$home/printer.log"
    port=$printer_port
    printf '{"network": ["127.0.0.1:%s"]}' "$port" >"$home/.config/Tolvane/config.json"
    local -a env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config"
        XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" ZENTREL_NO_AUTOSTART=1
        ZENTREL_NO_LEGACY=1 ZENTREL_SERVER="$service" QEMU_LD_PREFIX="$sysroot")
    "${env[@]}" "$program" pair "$code" >"$home/pair.out" 2>&1 || fail "$name: pair: $(cat "$home/pair.out")"
    before=$(printed_jobs)
    "${env[@]}" "$program" >"$home/agent.out" 2>&1 &
    pids+=("$!")
    local agent_pid=$!
    for label in demo.tspl demo.zpl; do
        curl -fsS -H "Content-Type: application/octet-stream" --data-binary "@$work/labels/$label" \
            "$service/jobs?printer=tcp:127.0.0.1:$port" >/dev/null
    done
    await_true 900 printed_at_least $((before + 2)) ||
        fail "$name: the server's labels were not printed: $(curl -fsS "$service/jobs"; cat "$home/agent.out")"
    kill -TERM "$agent_pid"
    local status=0
    wait "$agent_pid" || status=$?
    # The desktop agent ends by the signal's default action.
    ((status == 0 || status == 128 + 15)) || fail "$name: SIGTERM ended the agent with $status: $(tail -5 "$home/agent.out")"
    for lang in tspl zpl; do
        printf '{"printer": "tcp:127.0.0.1:%s", "local": {"tcp:127.0.0.1:%s": {"w": 58, "h": 40, "gap": 2, "dpi": 203, "flip": false, "protocol": "%s", "updated": 0}}}' \
            "$port" "$port" "$lang" >"$home/.config/Tolvane/drop.json"
        (cd "$work/labels" && "${env[@]}" "$program" label.pdf picture.png picture.jpg) >"$home/drop-$lang.out" 2>&1 ||
            fail "$name: the $lang drop: $(cat "$home/drop-$lang.out")"
    done
}
t=$SECONDS
run_agent x86-64 "$build/Tolvane.app/Contents/MacOS/Tolvane" "${codes[0]}"
step "the x86-64 agent"
t=$SECONDS
run_agent arm64 "$arm_agent" "${codes[1]}"
step "the arm64 agent under qemu"

# Two server labels, then a job per file (the PDF's two pages in one) per language.
jobs=$(find "$work/x86-64/printer" -name 'job-*.bin' | wc -l)
((jobs == 8)) || fail "the x86-64 printer took $jobs jobs, not 8"
arm_jobs=$(find "$work/arm64/printer" -name 'job-*.bin' | wc -l)
((arm_jobs == jobs)) || fail "the arm64 printer took $arm_jobs jobs, the x86-64 one $jobs"
for job in "$work/x86-64/printer"/job-*.bin; do
    cmp -s "$job" "$work/arm64/printer/${job##*/}" || fail "${job##*/}: the arm64 agent sent other bytes"
done
echo "arm64 test: $jobs labels, byte for byte the same from both agents"
