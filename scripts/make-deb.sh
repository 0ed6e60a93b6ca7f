#!/usr/bin/env bash
# Makes the Debian package of a finished bundle and the signed apt
# repository that offers it:
#   scripts/make-deb.sh --bundle DIR --version V --out DIR --apt-url URL --apt-key GNUPGHOME
#                       [--arch amd64|arm64]
# OUT/tolvane_V_ARCH.deb, and OUT/apt/ (flat: the packages, Packages,
# Release, InRelease, Release.gpg), signed with the one secret key in
# GNUPGHOME, whose public half the package installs for apt. The package of
# the other architecture already in OUT/apt stays there beside this one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/base-packages.sh"
bundle="" version="" out="" apt_url="" apt_key="" arch=amd64
while (($#)); do
    case $1 in
    --bundle) bundle=$2 ;;
    --version) version=$2 ;;
    --out) out=$2 ;;
    --apt-url) apt_url=$2 ;;
    --apt-key) apt_key=$2 ;;
    --arch) arch=$2 ;;
    *)
        echo "usage: scripts/make-deb.sh --bundle DIR --version V --out DIR --apt-url URL --apt-key GNUPGHOME [--arch amd64|arm64]" >&2
        exit 2
        ;;
    esac
    shift 2
done
[[ -n $bundle && -n $version && -n $out && -n $apt_url && -n $apt_key ]] || {
    echo "make-deb: --bundle, --version, --out, --apt-url and --apt-key are all needed" >&2
    exit 2
}
[[ $arch == amd64 || $arch == arm64 ]] || {
    echo "make-deb: --arch takes amd64 or arm64" >&2
    exit 2
}
for tool in dpkg-deb apt-ftparchive gpg; do
    command -v $tool >/dev/null || {
        echo "make-deb: $tool is not installed (scripts/packages.txt)" >&2
        exit 2
    }
done
apt_key=$(cd "$apt_key" && pwd)
gpg=(gpg --homedir "$apt_key" --batch --yes --quiet)

# Depends: the README's base packages; the two the README gives a least
# version for get it here too.
depends() {
    local list="" p
    for p in $(base_packages "$root"); do
        case $p in
        libc6) p="libc6 (>= 2.36)" ;;
        libstdc++6) p="libstdc++6 (>= 12)" ;;
        esac
        list+="${list:+, }$p"
    done
    [[ -n $list ]] || {
        echo "make-deb: README.md names no base packages" >&2
        exit 1
    }
    echo "$list"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
pkg=$work/tolvane
app=$pkg/opt/tolvane/Tolvane.app
share=$pkg/usr/share
mkdir -p "$pkg/DEBIAN" "$pkg/opt/tolvane" "$pkg/usr/bin" "$share/applications" \
    "$share/icons/hicolor/scalable/apps" "$pkg/usr/lib/udev/rules.d" "$share/doc/tolvane" "$share/keyrings" \
    "$share/lintian/overrides"
# Links where it can: a release's bundle is hundreds of megabytes.
cp -al "$bundle" "$app" 2>/dev/null || cp -a "$bundle" "$app"
# The mark that tells the program a package manager looks after it.
echo deb >"$app/Contents/Resources/package"
ln -s /opt/tolvane/Tolvane.app/Contents/MacOS/Tolvane "$pkg/usr/bin/tolvane"
sed -E 's|^Exec=env ZENTREL_OPEN_WITH=1 Tolvane |Exec=env ZENTREL_OPEN_WITH=1 /usr/bin/tolvane |' \
    "$root/packaging/tolvane.desktop" >"$share/applications/tolvane.desktop"
grep -q '^Exec=env ZENTREL_OPEN_WITH=1 /usr/bin/tolvane %F$' "$share/applications/tolvane.desktop" || {
    echo "make-deb: packaging/tolvane.desktop has no Exec line this script knows" >&2
    exit 1
}
cp "$root/packaging/tolvane.svg" "$share/icons/hicolor/scalable/apps/tolvane.svg"
cp "$root/packaging/udev/60-tolvane-usb-printers.rules" "$pkg/usr/lib/udev/rules.d/"
cp "$root/packaging/deb/copyright" "$share/doc/tolvane/copyright"
cp "$root/packaging/deb/lintian-overrides" "$share/lintian/overrides/tolvane"
printf 'tolvane (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- Tolvane <support@tolvane.ru>  %s\n' \
    "$version" "$version" "$(LC_ALL=C date -R -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}")" |
    gzip -9n >"$share/doc/tolvane/changelog.gz"
"${gpg[@]}" --export >"$share/keyrings/tolvane-archive-keyring.gpg"
[[ -s $share/keyrings/tolvane-archive-keyring.gpg ]] || {
    echo "make-deb: no key in $apt_key" >&2
    exit 1
}

for script in postinst prerm postrm; do
    sed "s|@APT_URL@|$apt_url|g" "$root/packaging/deb/$script" >"$pkg/DEBIAN/$script"
done
chmod -R u+rwX,go+rX,go-w "$pkg"
chmod 0755 "$pkg/DEBIAN/postinst" "$pkg/DEBIAN/prerm" "$pkg/DEBIAN/postrm"
size=$(du -sk --exclude=DEBIAN "$pkg" | cut -f1)
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@INSTALLED_SIZE@|$size|" -e "s|@DEPENDS@|$(depends)|" \
    "$root/packaging/deb/control" >"$pkg/DEBIAN/control"

mkdir -p "$out"
deb=$out/tolvane_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null

# The repository of this release: this package and the other architecture's
# of the same version, if it is there; older versions leave.
repo=$out/apt
mkdir -p "$repo"
find "$repo" -maxdepth 1 -type f ! -name "tolvane_${version}_*.deb" -delete
rm -f "$repo/$(basename "$deb")"
ln "$deb" "$repo/" 2>/dev/null || cp "$deb" "$repo/"
archs=$(for f in "$repo"/tolvane_*.deb; do dpkg-deb -f "$f" Architecture; done | sort -u | paste -sd' ')
(
    cd "$repo"
    apt-ftparchive packages . >Packages
    gzip -9nk Packages
    apt-ftparchive -o APT::FTPArchive::Release::Origin=Tolvane -o APT::FTPArchive::Release::Label=Tolvane \
        -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Architectures="$archs" \
        release . >"$work/Release"
    mv "$work/Release" Release
    "${gpg[@]}" --clearsign -o InRelease Release
    "${gpg[@]}" --armor --detach-sign -o Release.gpg Release
)
echo "$deb"
