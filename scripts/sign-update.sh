#!/usr/bin/env bash
# Makes the signed statement the online service offers beside a program update:
#
#   scripts/sign-update.sh <program file> <version number> <Ed25519 private key (PEM)> [statement]
#
# The version number is the one the service's getkfsversion answers for this build (e.g. 10203
# for 1.2.0.3). The statement is written to <program file>.statement unless named; publish it as
# <service>/downloads/latest_kfs_64.exe.statement beside the program. The key's public half is the
# file the stations' UPDATEKEY names:  openssl pkey -in <private key> -pubout -out update-key.pem
set -euo pipefail

if [[ $# -lt 3 || $# -gt 4 ]]; then
    sed -n '2,9p' "$0" >&2
    exit 2
fi
program=$1 version=$2 key=$3 statement=${4:-$1.statement}

if [[ ! "$version" =~ ^[0-9]{1,18}$ ]]; then
    echo "the version must be a whole number: $version" >&2
    exit 2
fi
[[ -s "$program" ]] || { echo "no program file: $program" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sha256=$(sha256sum "$program" | cut -d' ' -f1)
printf 'weighstation-update 1\nversion=%s\nsha256=%s\n' "$version" "$sha256" >"$work/signed"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$work/signed" -out "$work/signature"
if [[ $(stat -c %s "$work/signature") -ne 64 ]]; then
    echo "the key is not an Ed25519 private key: $key" >&2
    exit 1
fi
signature=$(od -An -v -tx1 "$work/signature" | tr -d ' \n')
{
    cat "$work/signed"
    printf 'signature=%s\n' "$signature"
} >"$statement"
echo "$statement: version $version, sha256 $sha256"
