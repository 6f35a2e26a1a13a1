#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests once normally and once
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/build.sh build-asan -DWS_SANITIZE=ON -DWS_BENCH=OFF
echo "== Unit tests under sanitizers"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2)

scripts/build.sh build
echo "== Unit tests"
(cd build && ctest --output-on-failure -j2)
