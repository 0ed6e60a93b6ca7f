#!/usr/bin/env bash
# GnuTLS, loaded only for libcurl's RTMP and LDAP back ends, asks the program
# whether to skip its implicit initialisation and finds the program's answer.
#   tests/program/gnutls_unused.sh PROGRAM
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# An unknown command: the program loads its libraries, says so and ends.
trace=$(HOME=$home LD_DEBUG=bindings,files "$program" no-such-command 2>&1 || true)
if ! grep -q 'file=libgnutls\.so' <<<"$trace"; then
    echo "gnutls unused: $program does not load GnuTLS; nothing to skip"
    exit 0
fi
grep -qE "binding file [^ ]*libgnutls\.so[^ ]* \[0\] to [^ ]*$(basename "$program") \[0\]: normal symbol \`_gnutls_global_init_skip'" <<<"$trace" || {
    echo "gnutls unused: GnuTLS does not find _gnutls_global_init_skip in $program" >&2
    exit 1
}
