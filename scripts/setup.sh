#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt (only the missing ones),
# then configures and builds into build/.
#   scripts/setup.sh [--arch arm64]
# --arch arm64: the cross build into build-arm64/ (TOLVANE_BUILD_DIR overrides)
# against the arm64 root of scripts/arm64-common.sh, with qemu-user registered
# so that its programs and tests run here; needs root (sudo) the first time.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
cd "$root"

arch=""
case ${1:-} in
"") ;;
--arch)
    arch=${2:-}
    [[ $arch == arm64 ]] || {
        echo "setup: --arch takes arm64 (the build for this machine needs no --arch)" >&2
        exit 2
    }
    ;;
*)
    echo "usage: scripts/setup.sh [--arch arm64]" >&2
    exit 2
    ;;
esac

bash scripts/install-packages.sh scripts/packages.txt setup
build=${TOLVANE_BUILD_DIR:-build}
args=()
if [[ $arch == arm64 ]]; then
    bash scripts/install-packages.sh scripts/arm64-host-packages.txt setup
    # shellcheck source=arm64-common.sh
    source scripts/arm64-common.sh
    arm64_register_qemu
    sysroot=$(arm64_sysroot)
    build=${TOLVANE_BUILD_DIR:-build-arm64}
    if [[ -f $build/CMakeCache.txt ]] && ! grep -qxF "TOLVANE_SYSROOT:PATH=$sysroot" "$build/CMakeCache.txt"; then
        echo "setup: $build was made against another arm64 root: it is made again" >&2
        rm -rf "$build"
    fi
    # A print box has no screen: its web pages open in a browser.
    args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DTOLVANE_SYSROOT="$sysroot"
        -DTOLVANE_WEBENGINE=OFF)
fi

# TOLVANE_CONFIGURE_ARGS adds options, e.g. a sanitizer for scripts/sanitize.sh;
# given to a folder already configured, they are set there too.
if [[ ! -f "$build/build.ninja" ]]; then
    # shellcheck disable=SC2086
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TOLVANE_BUILD_TYPE:-RelWithDebInfo}" "${args[@]}" ${TOLVANE_CONFIGURE_ARGS:-}
elif [[ -n ${TOLVANE_CONFIGURE_ARGS:-} ]]; then
    # shellcheck disable=SC2086
    cmake -S . -B "$build" ${TOLVANE_CONFIGURE_ARGS}
fi
# TOLVANE_BUILD_TARGETS: only these targets (a list split at spaces).
# shellcheck disable=SC2086
cmake --build "$build" ${TOLVANE_BUILD_TARGETS:+--target ${TOLVANE_BUILD_TARGETS}}
