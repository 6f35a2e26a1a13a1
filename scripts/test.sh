#!/usr/bin/env bash
# Installs what is missing, checks the layering of the libraries, builds with warnings as errors,
# checks the names against .clang-tidy, and runs every test: the unit tests once normally and
# once under AddressSanitizer and UndefinedBehaviorSanitizer, then the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== Layering"
scripts/check-layering.sh

# Warnings count as errors in the normal build below; GCC reports false positives under the
# sanitizers.
scripts/build.sh build-asan -DWS_SANITIZE=ON -DWS_BENCH=OFF
echo "== Unit tests under sanitizers"
# Leak checking stays off here: its tracer now and then crashes on the database engine's threads.
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j2)

scripts/build.sh build -DWS_WERROR=ON
echo "== Naming"
scripts/check-naming.sh build
echo "== Unit tests"
(cd build && ctest --output-on-failure -j2)

echo "== Browser tests"
node --test --test-concurrency=1 tests/e2e/
