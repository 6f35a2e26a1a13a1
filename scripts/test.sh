#!/usr/bin/env bash
# Installs what is missing, checks the layering of the libraries, builds everything once under
# AddressSanitizer and UndefinedBehaviorSanitizer with warnings as errors and runs the unit tests
# there; then builds the plain station (build/weighstation and build/html/) for the names check
# and the browser tests, which the sanitizers cannot cover. Prints the wall time of each stage.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
current=""
stage_started=$SECONDS
finish_stage() {
  [ -n "$current" ] || return 0
  local took=$((SECONDS - stage_started))
  stages+=("$(printf '%-26s %3dm%02ds' "$current" $((took / 60)) $((took % 60)))")
  current=""
}
stage() {
  finish_stage
  current=$1
  stage_started=$SECONDS
  echo "== $1"
}
summary() {
  local status=$?
  [ "$status" -eq 0 ] || [ -z "$current" ] || current="$current (failed)"
  finish_stage
  echo "== Wall time of each stage"
  printf '  %s\n' "${stages[@]}"
  printf '  %-26s %3dm%02ds\n' total $((SECONDS / 60)) $((SECONDS % 60))
}
trap summary EXIT

stage "Dependencies"
scripts/install-deps.sh

stage "Layering"
scripts/check-layering.sh

# Every library, test and tool, once. GCC 12's false warnings under the sanitizers are turned
# off in CMakeLists.txt.
stage "Build (sanitizers)"
scripts/build.sh build-asan -DWS_SANITIZE=ON -DWS_WERROR=ON -DWS_BENCH=OFF

stage "Unit tests (sanitizers)"
# Leak checking stays off here: its tracer now and then crashes on the database engine's threads.
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j2)

# The station as it ships, for the browser tests and scripts/run.sh; configuring it writes the
# compile commands of every file, which the names check reads.
stage "Build (station)"
scripts/build.sh --target weighstation build -DWS_WERROR=ON

stage "Naming"
scripts/check-naming.sh build

stage "Browser tests"
node --test --test-concurrency=1 tests/e2e/
