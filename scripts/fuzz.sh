#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang 19 into build/fuzz and
# runs each for SECONDS (default 60), starting from fuzz/corpus/NAME. New
# inputs go to build/fuzz/corpus/NAME, crash inputs to build/fuzz/crashes/NAME.
# Exits non-zero when any target found a crash.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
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
    export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for name in "${targets[@]}"; do
    mkdir -p "$build/corpus/$name" "$build/crashes/$name" "$build/logs"
    echo "fuzz: $name for ${seconds}s"
    start=$SECONDS
    if ! "$build/fuzz/fuzz_$name" "$build/corpus/$name" "fuzz/corpus/$name" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$name/" >"$build/logs/$name.log" 2>&1; then
        failed+=("$name")
        echo "fuzz: $name FAILED, see $build/logs/$name.log and $build/crashes/$name/" >&2
        grep -E '^==[0-9]+==ERROR|SUMMARY|runtime error' "$build/logs/$name.log" | head -5 >&2 || true
    fi
    echo "fuzz: $name done in $((SECONDS - start))s, $(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$build/logs/$name.log" | grep -oE '[0-9]+$' || echo '?') runs"
done
if ((${#failed[@]})); then
    echo "fuzz: crashes in ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: no crashes"
