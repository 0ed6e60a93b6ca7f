#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang 19 into build/fuzz and
# runs each for SECONDS (default 60), starting from fuzz/corpus/NAME with the
# keywords of fuzz/dict/NAME.dict. New inputs go to build/fuzz/corpus/NAME,
# crash inputs to build/fuzz/crashes/NAME. Exits non-zero when any target
# found a crash, a leak, a time-out or ran out of memory.
#   scripts/fuzz.sh [-j WORKERS] [SECONDS] [TARGET...]
# WORKERS (default half the cores, at most 8) fuzz one target side by side in
# libFuzzer's fork mode: MuPDF, libpng and libjpeg come uninstrumented from
# Debian, so inside them the fuzzer sees no coverage and only many more runs
# and the dictionaries' keywords reach their faults.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
cd "$root"
workers=$(($(nproc) / 2))
((workers <= 8)) || workers=8
((workers >= 1)) || workers=1
if [[ "${1:-}" == "-j" ]]; then
    workers=$2
    shift 2
fi
seconds=${1:-60}
shift || true

bash scripts/install-packages.sh scripts/fuzz-packages.txt fuzz

build=build/fuzz
if [[ ! -f "$build/build.ninja" ]]; then
    CC=clang-19 CXX=clang++-19 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_FUZZ=ON
fi
cmake --build "$build" --target fuzz_all

targets=("$@")
if ((${#targets[@]} == 0)); then
    for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# Leaks count as faults too: the agent runs for months.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
# Stacks with function names; clang 19's own symbolizer is not packaged with it.
if [[ -z "${ASAN_SYMBOLIZER_PATH:-}" ]] && command -v llvm-symbolizer >/dev/null; then
    ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
    export ASAN_SYMBOLIZER_PATH
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for name in "${targets[@]}"; do
    mkdir -p "$build/corpus/$name" "$build/crashes/$name" "$build/logs"
    echo "fuzz: $name for ${seconds}s with $workers workers"
    start=$SECONDS
    dict=()
    [[ -f "fuzz/dict/$name.dict" ]] && dict=(-dict="fuzz/dict/$name.dict")
    # Fork mode would pass over time-outs and memory blow-ups; they are faults here.
    if ! "$build/fuzz/fuzz_$name" "$build/corpus/$name" "fuzz/corpus/$name" "${dict[@]}" \
        -fork="$workers" -ignore_timeouts=0 -ignore_ooms=0 -ignore_crashes=0 \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$name/" >"$build/logs/$name.log" 2>&1; then
        failed+=("$name")
        echo "fuzz: $name FAILED, see $build/logs/$name.log and $build/crashes/$name/" >&2
        grep -E '^==[0-9]+==ERROR|SUMMARY|runtime error' "$build/logs/$name.log" | head -5 >&2 || true
    fi
    # Fork mode's progress lines start with the runs so far: "#123456: cov: ...".
    runs=$(grep -oE '^#[0-9]+:' "$build/logs/$name.log" | tail -1 | tr -d '#:')
    echo "fuzz: $name done in $((SECONDS - start))s, ${runs:-?} runs"
done
if ((${#failed[@]})); then
    echo "fuzz: crashes in ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: no crashes"
