#!/usr/bin/env bash
# Checks the names in src/ against the rules of .clang-tidy (readability-identifier-naming only):
# every source file of src/ in the build's compile_commands.json, with the headers of src/ they
# include; headers from elsewhere (the database engine, Qt, the standard library) are not
# checked. Fails on any finding.
# Usage: scripts/check-naming.sh [build directory [source files]] (default build, all of src/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
shift || true
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "$database is missing: build first (scripts/build.sh $build)"
  exit 1
fi

# The translation units below src/ (not the generated ones in the build directory), or those
# of them named on the command line.
mapfile -t files < <(python3 - "$database" "$root/src/" "$@" <<'PY'
import json, os, sys
entries = json.load(open(sys.argv[1]))
units = {e["file"] for e in entries if e["file"].startswith(sys.argv[2])}
if len(sys.argv) > 3:
    units &= {os.path.abspath(name) for name in sys.argv[3:]}
if units:
    print("\n".join(sorted(units)))
PY
)
if [ "${#files[@]}" -eq 0 ]; then
  echo "naming check: no source file of src/ to check"
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" |
  xargs -P2 -n8 clang-tidy -p "$build" --quiet --checks='-*,readability-identifier-naming' \
    --header-filter="^$root/src/" >"$log" 2>/dev/null || status=$?

findings=$(grep -c ': \(warning\|error\): ' "$log" || true)
if [ "$status" -ne 0 ] || [ "$findings" -gt 0 ]; then
  # A finding in a header comes once per file that includes it: each is listed once.
  grep ': \(warning\|error\): ' "$log" | sed "s|^$root/||" | sort -u || cat "$log"
  echo "naming check: findings in src/ (rules in .clang-tidy)"
  exit 1
fi
echo "naming check: ${#files[@]} files of src/, no finding"
