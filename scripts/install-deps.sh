#!/usr/bin/env bash
# Installs every Debian package the station needs to build, run and test, when missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache git
  libgtest-dev googletest libbenchmark-dev
  firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils
  libssl-dev libcurl4-openssl-dev libzip-dev libmuparser-dev
  libcups2-dev cups socat
  clang libclang-rt-14-dev
  wrk nginx-light curl python3
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
