#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt (only the missing ones),
# then configures and builds into build/.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
cd "$root"

bash scripts/install-packages.sh scripts/packages.txt setup

build=${TOLVANE_BUILD_DIR:-build}
# TOLVANE_CONFIGURE_ARGS adds options, e.g. a sanitizer for scripts/sanitize.sh;
# given to a folder already configured, they are set there too.
if [[ ! -f "$build/build.ninja" ]]; then
    # shellcheck disable=SC2086
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TOLVANE_BUILD_TYPE:-RelWithDebInfo}" ${TOLVANE_CONFIGURE_ARGS:-}
elif [[ -n ${TOLVANE_CONFIGURE_ARGS:-} ]]; then
    # shellcheck disable=SC2086
    cmake -S . -B "$build" ${TOLVANE_CONFIGURE_ARGS}
fi
cmake --build "$build"
