#!/usr/bin/env bash
# Builds the whole project with a sanitizer in its own folder and runs the
# whole test suite there: address (ASan + UBSan, build-asan) or thread (TSan,
# build-tsan). Any report fails the test it happens in.
#   scripts/sanitize.sh address|thread
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
cd "$root"
kind=${1:-}
case "$kind" in
    address) build="build-asan" ;;
    thread) build="build-tsan" ;;
    *)
        echo "usage: scripts/sanitize.sh address|thread" >&2
        exit 2
        ;;
esac

start=$SECONDS
TOLVANE_BUILD_DIR=$build TOLVANE_CONFIGURE_ARGS="-DTOLVANE_SANITIZE=$kind" bash scripts/setup.sh
echo "sanitize: built in $((SECONDS - start))s"

supp=$root/scripts/sanitizers
# new_delete_type_mismatch: Qt WebEngine's Chromium frees some objects with a
# smaller sized delete than they were made with, inside the library.
# allocator_may_return_null: MuPDF asks for absurd sizes on broken files and
# handles the null, as glibc's malloc gives it outside the sanitizer.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0:allocator_may_return_null=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$supp/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1}
start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-6}" --timeout 900 || status=$?
echo "sanitize: $kind tests ran in $((SECONDS - start))s"
exit $status
