#!/usr/bin/env bash
# Installs every Debian package the station needs to build, run and test, when missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache git
  libgtest-dev googletest libbenchmark-dev
  firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils
  libssl-dev libcurl4-openssl-dev libzip-dev zlib1g-dev libmuparser-dev libgumbo-dev
  libcups2-dev cups socat
  libcairo2-dev libpango1.0-dev libqrencode-dev fonts-dejavu-core poppler-utils
  libvips-dev libimage-exiftool-perl
  clang libclang-rt-14-dev clang-tidy lld
  wrk nginx curl python3
  chromium
  qt6-base-dev xvfb xauth xdg-utils
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Browser libraries the pages load, and the browser test runner; versions are pinned in
# package.json.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
cd "$(dirname "$0")/.."
if [ ! -f node_modules/jquery/package.json ] || [ ! -f node_modules/ckeditor4/package.json ] ||
   [ ! -f node_modules/playwright-core/package.json ] || [ ! -f node_modules/s3rver/package.json ]; then
  npm install --no-audit --no-fund --no-package-lock >/dev/null
fi
