#!/usr/bin/env bash
# Makes a release from a finished build: the self-contained bundle
# (cmake --install --strip), packed and signed by make-release as
# Tolvane-VERSION-linux-ARCH.tar.gz, with its manifest (.json) and its
# SHA-256 (.sha256, in sha256sum's form) beside it; and the same bundle as
# the Debian package tolvane_VERSION_amd64.deb with its signed apt
# repository in OUT/apt (scripts/make-deb.sh).
#   scripts/release.sh --key FILE (--apt-key GNUPGHOME | --archive-only) [--build DIR] [--out DIR]
#                      [--url URL] [--apt-url URL] [--agent DIR]
# --apt-url: the repository the package points apt at (default: the build's
# TOLVANE_APT_URL). --agent: a folder holding another version's program
# (and window module) built by this build, put in the bundle in place of
# the build's own, as the update tests do with update-test/0.9.0.
# --archive-only: no package (for the tests and measurements of the archive).
# The bundle is left in OUT/bundle/Tolvane.app.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
build=${TOLVANE_BUILD_DIR:-$root/build}
out="" key="" url="" apt_key="" apt_url="" agent="" deb=1
usage="usage: scripts/release.sh --key FILE (--apt-key GNUPGHOME | --archive-only) [--build DIR] [--out DIR] [--url URL] [--apt-url URL] [--agent DIR]"
while (($#)); do
    case $1 in
    --archive-only)
        deb=0
        shift
        continue
        ;;
    --key) key=$2 ;;
    --build) build=$2 ;;
    --out) out=$2 ;;
    --url) url=$2 ;;
    --apt-key) apt_key=$2 ;;
    --apt-url) apt_url=$2 ;;
    --agent) agent=$2 ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
    shift 2
done
if [[ -z $key ]]; then
    echo "release: --key names the release signing key (make-release --keygen DIR makes one)" >&2
    exit 2
fi
if ((deb)) && [[ -z $apt_key ]]; then
    echo "release: --apt-key names the GnuPG home of the apt repository's signing key (or --archive-only)" >&2
    exit 2
fi
build=$(cd "$build" && pwd)
out=${out:-$build/release}
cache_value() { sed -nE "s/^$1:[A-Z]+=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
apt_url=${apt_url:-$(cache_value TOLVANE_APT_URL)}
name="Tolvane-$version-linux-$(uname -m).tar.gz"

rm -rf "$out/bundle"
mkdir -p "$out"
cmake --install "$build" --prefix "$out/bundle" --strip >"$out/install.log"
if [[ -n $agent ]]; then
    macos=$out/bundle/Tolvane.app/Contents/MacOS
    cp "$agent"/Tolvane "$agent"/*.so "$macos/"
    # The bundle's libraries, as the install step gives the build's own program.
    # shellcheck disable=SC2016 # the loader's $ORIGIN, not the shell's
    patchelf --set-rpath '$ORIGIN/../Frameworks' "$macos/Tolvane"
    strip "$macos/Tolvane"
    version=$("$agent/Tolvane" version)
    name="Tolvane-$version-linux-$(uname -m).tar.gz"
fi
"$build/tools/make-release/make-release" --key "$key" --version "$version" \
    --url "${url:-/releases/$name}" --manifest "$out/${name%.tar.gz}.json" \
    "$out/bundle/Tolvane.app" "$out/$name"
(cd "$out" && sha256sum "$name" >"$name.sha256")
echo "$out/$name"
if ((deb)); then
    bash "$root/scripts/make-deb.sh" --bundle "$out/bundle/Tolvane.app" --version "$version" --out "$out" \
        --apt-url "$apt_url" --apt-key "$apt_key" >/dev/null
    echo "$out/tolvane_${version}_amd64.deb"
fi
