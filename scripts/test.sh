#!/usr/bin/env bash
# Installs what is missing, checks the layering of the libraries, builds everything once under
# AddressSanitizer and UndefinedBehaviorSanitizer with warnings as errors and runs the unit tests
# there; then builds the plain station (build/weighstation and build/html/) for the names check
# and the browser tests, which the sanitizers cannot cover. Prints the time of each stage.
set -euo pipefail
cd "$(dirname "$0")/.."

# Wall time of each stage, and the processor time its commands used: on a shared machine the
# second shows what a stage costs when the first does not.
stages=()
current=""
stage_started=$SECONDS
stage_cpu=0
cpu_seconds() {
  local fields
  read -ra fields </proc/$$/stat # user and system time of the finished commands, in ticks
  echo $(((fields[15] + fields[16]) / $(getconf CLK_TCK)))
}
minutes() { printf '%3dm%02ds' $(($1 / 60)) $(($1 % 60)); }
finish_stage() {
  [ -n "$current" ] || return 0
  local cpu
  cpu=$(cpu_seconds)
  stages+=("$(printf '%-30s %s wall %s cpu' "$current" "$(minutes $((SECONDS - stage_started)))" \
    "$(minutes $((cpu - stage_cpu)))")")
  current=""
}
stage() {
  finish_stage
  current=$1
  stage_started=$SECONDS
  stage_cpu=$(cpu_seconds)
  echo "== $1"
}
summary() {
  local status=$?
  [ "$status" -eq 0 ] || [ -z "$current" ] || current="$current (failed)"
  finish_stage
  echo "== Time of each stage"
  printf '  %s\n' "${stages[@]}"
  printf '  %-30s %s wall %s cpu\n' total "$(minutes $SECONDS)" "$(minutes "$(cpu_seconds)")"
}
trap summary EXIT

stage "Dependencies"
scripts/install-deps.sh

stage "Layering"
scripts/check-layering.sh

# Every library, test and tool, once. GCC 12's false warnings under the sanitizers are turned
# off in CMakeLists.txt.
stage "Build (sanitizers)"
scripts/build.sh build-asan -DWS_SANITIZE=ON -DWS_WERROR=ON -DWS_BENCH=OFF -DWS_UNITY=ON

stage "Unit tests (sanitizers)"
# Leak checking stays off here: its tracer now and then crashes on the database engine's threads.
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j2)

# The station as it ships (build/weighstation and build/html/, also for scripts/run.sh) and the
# helper programs of the browser tests; configuring writes the compile commands of every file,
# which the names check reads.
stage "Build (station)"
scripts/build.sh --target browser_test_programs build -DWS_WERROR=ON

# The peak-memory test means something only without the sanitizers, which hold freed memory
# back a while.
stage "Memory budget (plain build)"
scripts/build.sh --target http_tests build -DWS_WERROR=ON
build/http_tests --gtest_filter='BodyMemoryTest.*'

stage "Naming"
scripts/check-naming.sh build

stage "Browser tests"
node --test --test-concurrency=1 tests/e2e/

# The Debian package: built, installed, its unit's command run as its user, purged. It installs
# system-wide, so it needs root (the test machines' CI runs as root).
stage "Package"
if [ "$(id -u)" = 0 ]; then
  scripts/test-package.sh build
else
  echo "skipped: the package test installs system-wide and needs root"
fi
