#!/usr/bin/env bash
# Lists the mutable variables with static or thread storage declared in src/ (namespace scope,
# static locals, static members; a TSnapshot or a mutex counts as one), each declaration once
# as file:line:column. Count them with `| wc -l`. Reads build/compile_commands.json (build
# first) and needs clang-query (Debian package clang-tools). A measuring aid, not a check.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
query=$(mktemp)
trap 'rm -f "$query"' EXIT
cat >"$query" <<'QUERY'
set output diag
match varDecl(anyOf(hasGlobalStorage(), hasThreadStorageDuration()), unless(hasType(isConstQualified())), unless(parmVarDecl()))
QUERY
find src -name '*.cpp' | sort | xargs -P2 -n8 clang-query -p build -f "$query" 2>/dev/null |
  grep -o "$PWD/src/[^ ]*: note" | sed "s|$PWD/||; s|: note||" | sort -u
