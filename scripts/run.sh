#!/usr/bin/env bash
# Installs what is missing, builds the station (not the tests), and starts it from build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target weighstation build
exec build/weighstation
