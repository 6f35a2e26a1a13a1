#!/usr/bin/env bash
# Builds the station and its Debian package (build/weighstation_<version>_<arch>.deb); the
# package depends on the libraries the program links to, as dpkg-shlibdeps finds them.
#   Usage: scripts/build-package.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/build.sh --target weighstation build -DWS_WERROR=ON >/dev/null
cmake --build "$build" --target html_files >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: weighstation\n\nPackage: weighstation\nArchitecture: any\n' >"$work/debian/control"
libraries=$(cd "$work" && dpkg-shlibdeps -O "$OLDPWD/$build/weighstation" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
rm -f "$build"/weighstation_*.deb
(cd "$build" && cpack -G DEB -D "CPACK_DEBIAN_PACKAGE_DEPENDS=passwd, init-system-helpers, $libraries" >/dev/null)
ls "$build"/weighstation_*.deb
