#!/usr/bin/env bash
# Mutable variables with static or thread storage declared in src/ (namespace scope, static
# locals, static members), each declaration counted once.
cd "${1:-.}"
q=$(mktemp)
cat >"$q" <<'Q'
set output diag
match varDecl(anyOf(hasGlobalStorage(), hasThreadStorageDuration()), unless(hasType(isConstQualified())), unless(parmVarDecl()))
Q
find src -name '*.cpp' | sort | xargs -P2 -n8 clang-query -p build -f "$q" 2>/dev/null |
  grep -o "$PWD/src/[^ ]*: note" | sed "s|$PWD/||; s|: note||" | sort -u
rm -f "$q"
