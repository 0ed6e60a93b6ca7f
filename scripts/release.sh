#!/usr/bin/env bash
# Makes a release from a finished build: the self-contained bundle
# (cmake --install --strip), packed and signed by make-release as
# Tolvane-VERSION-linux-ARCH.tar.gz, with its manifest (.json) and its
# SHA-256 (.sha256, in sha256sum's form) beside it.
#   scripts/release.sh --key FILE [--build DIR] [--out DIR] [--url URL]
# The bundle is left in OUT/bundle/Tolvane.app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVANE_BUILD_DIR:-$root/build}
out="" key="" url=""
while (($#)); do
    case $1 in
    --key) key=$2 ;;
    --build) build=$2 ;;
    --out) out=$2 ;;
    --url) url=$2 ;;
    *)
        echo "usage: scripts/release.sh --key FILE [--build DIR] [--out DIR] [--url URL]" >&2
        exit 2
        ;;
    esac
    shift 2
done
if [[ -z $key ]]; then
    echo "release: --key names the release signing key (make-release --keygen DIR makes one)" >&2
    exit 2
fi
build=$(cd "$build" && pwd)
out=${out:-$build/release}
version=$(sed -nE 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="Tolvane-$version-linux-$(uname -m).tar.gz"

rm -rf "$out/bundle"
mkdir -p "$out"
cmake --install "$build" --prefix "$out/bundle" --strip >"$out/install.log"
"$build/tools/make-release/make-release" --key "$key" --version "$version" \
    --url "${url:-/releases/$name}" --manifest "$out/${name%.tar.gz}.json" \
    "$out/bundle/Tolvane.app" "$out/$name"
(cd "$out" && sha256sum "$name" >"$name.sha256")
echo "$out/$name"
