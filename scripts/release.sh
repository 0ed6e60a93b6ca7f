#!/usr/bin/env bash
# Makes a release from a finished build: the self-contained bundle
# (cmake --install --strip), packed and signed by make-release as
# Tolvane-VERSION-linux-MACHINE.tar.gz (x86_64 or aarch64), with its
# manifest (.json) and its SHA-256 (.sha256, in sha256sum's form) beside it;
# and the same bundle as the Debian package tolvane_VERSION_ARCH.deb, added
# to the signed apt repository in OUT/apt (scripts/make-deb.sh).
#   scripts/release.sh --key FILE (--apt-key GNUPGHOME | --archive-only) [--arch amd64|arm64]
#                      [--build DIR] [--out DIR] [--url URL] [--apt-url URL] [--agent DIR]
# --arch: the architecture the build must be for (default amd64, from build/;
# arm64 from build-arm64/, scripts/setup.sh --arch arm64); a build for
# another one is refused. The manifest's platform is the build's own.
# --apt-url: the repository the package points apt at (default: the build's
# TOLVANE_APT_URL). --agent: a folder holding another version's program
# (and its modules) built by this build, put in the bundle in place of
# the build's own, as the update tests do with update-test/0.9.0.
# --archive-only: no package (for the tests and measurements of the archive).
# The bundle is left in OUT/bundle/Tolvane.app.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
build="" arch=amd64
out="" key="" url="" apt_key="" apt_url="" agent="" deb=1
usage="usage: scripts/release.sh --key FILE (--apt-key GNUPGHOME | --archive-only) [--arch amd64|arm64] [--build DIR] [--out DIR] [--url URL] [--apt-url URL] [--agent DIR]"
while (($#)); do
    case $1 in
    --archive-only)
        deb=0
        shift
        continue
        ;;
    --key) key=$2 ;;
    --arch) arch=$2 ;;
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
case $arch in
amd64) machine=x86_64 platform=linux default_build=build setup="scripts/setup.sh" ;;
arm64) machine=aarch64 platform=linux-arm64 default_build=build-arm64 setup="scripts/setup.sh --arch arm64" ;;
*)
    echo "release: --arch takes amd64 or arm64, not «$arch»" >&2
    exit 2
    ;;
esac
build=${build:-${TOLVANE_BUILD_DIR:-$root/$default_build}}
[[ -f $build/CMakeCache.txt ]] || {
    echo "release: $build is no build folder ($setup makes it)" >&2
    exit 2
}
build=$(cd "$build" && pwd)
out=${out:-$build/release}
cache_value() { sed -nE "s/^$1:[A-Z]+=//p" "$build/CMakeCache.txt"; }
built_for=$(cache_value TOLVANE_UPDATE_PLATFORM)
if [[ $built_for != "$platform" ]]; then
    echo "release: the build in $build makes releases for «${built_for:-linux}», not for $arch («$platform»)" >&2
    exit 2
fi
version=$(cache_value CMAKE_PROJECT_VERSION)
apt_url=${apt_url:-$(cache_value TOLVANE_APT_URL)}
name="Tolvane-$version-linux-$machine.tar.gz"
# The signing tool runs on this machine: a cross build's own is for the board.
make_release=$build/tools/make-release/make-release
if [[ $(uname -m) != "$machine" ]]; then
    make_release=${TOLVANE_HOST_BUILD:-$root/build}/tools/make-release/make-release
fi
[[ -x $make_release ]] || {
    echo "release: no $make_release ($setup builds it)" >&2
    exit 2
}

rm -rf "$out/bundle"
mkdir -p "$out"
cmake --install "$build" --prefix "$out/bundle" --strip >"$out/install.log" 2>&1 || {
    cat "$out/install.log" >&2
    exit 1
}
if [[ -n $agent ]]; then
    macos=$out/bundle/Tolvane.app/Contents/MacOS
    cp "$agent"/Tolvane "$agent"/*.so "$macos/"
    # The bundle's libraries, as the install step gives the build's own program.
    # shellcheck disable=SC2016 # the loader's $ORIGIN, not the shell's
    patchelf --set-rpath '$ORIGIN/../Frameworks' "$macos/Tolvane"
    "$(cache_value CMAKE_STRIP)" "$macos/Tolvane"
    version=$("$agent/Tolvane" version)
    name="Tolvane-$version-linux-$machine.tar.gz"
fi
"$make_release" --key "$key" --version "$version" --platform "$platform" \
    --url "${url:-/releases/$name}" --manifest "$out/${name%.tar.gz}.json" \
    "$out/bundle/Tolvane.app" "$out/$name"
(cd "$out" && sha256sum "$name" >"$name.sha256")
echo "$out/$name"
if ((deb)); then
    bash "$root/scripts/make-deb.sh" --bundle "$out/bundle/Tolvane.app" --version "$version" --out "$out" \
        --arch "$arch" --apt-url "$apt_url" --apt-key "$apt_key" >/dev/null
    echo "$out/tolvane_${version}_$arch.deb"
fi
