#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
cd "$root"
# The test build takes every compiler warning as an error.
TOLVANE_CONFIGURE_ARGS="-DCMAKE_COMPILE_WARNING_AS_ERROR=ON ${TOLVANE_CONFIGURE_ARGS:-}" bash scripts/setup.sh
build=${TOLVANE_BUILD_DIR:-build}

# The core reaches Qt, libusb, MuPDF and Avahi only through native/bridge.h.
if grep -rnE '#include <(Q[A-Z]|libusb|mupdf|curl/|avahi-)' src/core src/printers src/render src/drop src/app src/release src/update src/download src/support src/backup src/install src/doctor src/network src/service 2>/dev/null; then
    echo "test: a core folder includes a native header" >&2
    exit 1
fi

# The folders under src/ include one another one way only.
python3 scripts/include_cycles.py "$root"

# Test helpers live under tests/; the program's sources never include gtest.
if grep -rlE '#include <(gtest|gmock)/' src | grep -v '_test\.cpp$'; then
    echo "test: a program source includes gtest or gmock" >&2
    exit 1
fi

bash scripts/format.sh --check

# Every shell script passes shellcheck (.shellcheckrc says how it reads them).
mapfile -d '' scripts < <(git ls-files -z --cached --others --exclude-standard -- '*.sh')
shellcheck "${scripts[@]}"

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
