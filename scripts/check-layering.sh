#!/usr/bin/env bash
# Fails when a file of src/<library> includes a header of a library listed after it in
# src/libraries.txt (libraries link only downward), or when a folder of src/ is not listed.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t libraries < <(grep -E '^[a-z_]+$' src/libraries.txt)
declare -A rank
for i in "${!libraries[@]}"; do rank[${libraries[$i]}]=$i; done

failures=0
for folder in src/*/; do
  library=$(basename "$folder")
  if [ -z "${rank[$library]+set}" ]; then
    echo "src/$library is not listed in src/libraries.txt"
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r file line included; do
    if [ -n "${rank[$included]+set}" ] && [ "${rank[$included]}" -gt "${rank[$library]}" ]; then
      echo "$file:$line: $library includes the higher library $included"
      failures=$((failures + 1))
    fi
  done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$folder" |
    sed -E 's/^([^:]+):([0-9]+):.*"([a-z_]+)\/$/\1:\2:\3/')
done
if [ "$failures" -gt 0 ]; then
  echo "layering check: $failures problem(s)"
  exit 1
fi
echo "layering check: ${#libraries[@]} libraries, no upward include"
