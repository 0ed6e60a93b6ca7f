# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # variables shared with the sourcing script
# Sourced by the arm64 scripts (scripts/setup.sh --arch arm64 and the
# emulated test runs): the arm64 root made by mmdebstrap from
# scripts/arm64-packages.txt, kept once per package list under
# ~/.cache/tolvane-arm64, and qemu-user registered with binfmt_misc so that
# arm64 programs, and the programs they start, run on this machine.
# TOLVANE_ARM64_CACHE, TOLVANE_ARM64_MIRROR (default: this machine's apt mirror).
# The sourcing script sources scripts/lib.sh first.
arm64_cache=${TOLVANE_ARM64_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-arm64}
arm64_suite=bookworm

arm64_mirror() {
    [[ -n ${TOLVANE_ARM64_MIRROR:-} ]] && { echo "$TOLVANE_ARM64_MIRROR"; return; }
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
        sed -nE 's/^URIs: *([^ ]+).*/\1/p; s/^deb +(\[[^]]*\] +)?([^ ]+) .*/\2/p' | grep -v security | head -1
}

# arm64_register_qemu: arm64 programs run through qemu-aarch64-static; the F
# flag keeps the emulator open so it also works inside other roots. Fails
# when binfmt_misc cannot be reached (not root, no such file system).
arm64_register_qemu() {
    local misc=/proc/sys/fs/binfmt_misc
    local emulator=/usr/bin/qemu-aarch64-static
    [[ -x $emulator ]] || { echo "qemu-user-static is not installed" >&2; return 1; }
    [[ -f $misc/register ]] || mount -t binfmt_misc binfmt_misc "$misc" 2>/dev/null || {
        echo "binfmt_misc is not mounted and cannot be" >&2
        return 1
    }
    local entry
    for entry in "$misc"/*; do
        [[ -f $entry && ${entry##*/} != register && ${entry##*/} != status ]] || continue
        if grep -q '^flags: .*F' "$entry" && grep -q '^magic 7f454c460201010000000000000000000200b700' "$entry" &&
            grep -q '^enabled' "$entry"; then
            return 0
        fi
    done
    [[ -w $misc/register ]] || { echo "binfmt_misc takes no new entries here (not root)" >&2; return 1; }
    # The newest entry is matched first: ours, with the emulator fixed, goes
    # before Debian's own (a wrapper, without F), which stays as it is.
    printf '%s' ':tolvane-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-aarch64-static:F' \
        >"$misc/register"
}

# arm64_sysroot: prints the arm64 root, made once per package list. Made
# under a lock in a folder of its own and renamed into place, so that two
# builds never make or remove a root under each other; a failed attempt is
# removed without crossing into what mmdebstrap mounted in it.
arm64_sysroot() {
    local mirror packages key dir log
    mirror=$(arm64_mirror) || true
    [[ -n $mirror ]] || { echo "no Debian mirror in this machine's apt sources" >&2; return 1; }
    packages=$(grep -vE '^\s*(#|$)' "$root/scripts/arm64-packages.txt" | paste -sd,)
    key=$(printf '%s\n' "$arm64_suite" "$mirror" "$packages" | sha256sum | cut -c1-16)
    dir=$arm64_cache/$arm64_suite-arm64-$key
    mkdir -p "$arm64_cache"
    (
        flock 9
        [[ -f $dir/.made ]] && exit 0
        log=$arm64_cache/mmdebstrap-$key.log
        echo "arm64: making the arm64 root (once, into $dir)" >&2
        rm -rf --one-file-system "$dir.new"
        if ! mmdebstrap --arch=arm64 --variant=minbase --include="$packages" "$arm64_suite" "$dir.new" "$mirror" >"$log" 2>&1; then
            rm -rf --one-file-system "$dir.new"
            echo "arm64: mmdebstrap failed: $(grep -aE '^E:' "$log" | head -5)" >&2
            exit 1
        fi
        touch "$dir.new/.made"
        mv -T "$dir.new" "$dir"
        # Roots of older package lists go; a build made against one is made again.
        for old in "$arm64_cache/$arm64_suite-arm64"-*; do
            [[ $old == "$dir" || ! -f $old/.made ]] || rm -rf --one-file-system "$old"
        done
    ) 9>"$arm64_cache/.lock" || return 1
    echo "$dir"
}
