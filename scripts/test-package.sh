#!/usr/bin/env bash
# Builds the Debian package from the plain build, checks its contents and its service unit,
# installs it, starts the unit's command as the unit's user (the test machines run no systemd),
# reaches the station's page on loopback, stops it with SIGTERM within the unit's stop time-out,
# and purges the package. Needs root (dpkg, runuser). Usage: scripts/test-package.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
unit=packaging/weighstation.service
base=/var/lib/weighstation

fail() { echo "package test: $*" >&2; exit 1; }

deb=$(scripts/build-package.sh "$build")
echo "built $deb ($(du -k "$deb" | cut -f1) kB)"

contents=$(dpkg-deb -c "$deb")
for path in ./opt/weighstation/weighstation ./opt/weighstation/html/weighstation.css \
            ./opt/weighstation/weighstation.packaged ./lib/systemd/system/weighstation.service; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
control=$(dpkg-deb -I "$deb")
grep -q "Depends:.*passwd" <<<"$control" || fail "the package does not depend on passwd"
grep -q "Depends:.*libfbclient2" <<<"$control" || fail "the package does not depend on its libraries"

# The station must not be running from an earlier attempt.
if dpkg -s weighstation >/dev/null 2>&1; then dpkg --purge weighstation >/dev/null; fi
cleanup() {
  [ -n "${station:-}" ] && kill -KILL "$station" 2>/dev/null || true
  dpkg --purge weighstation >/dev/null 2>&1 || true
  rm -rf "$base"
}
trap cleanup EXIT
dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
getent passwd weighstation >/dev/null || fail "no weighstation user"
[ "$(stat -c %U "$base")" = weighstation ] || fail "$base is not owned by weighstation"
[ -x /opt/weighstation/weighstation ] || fail "the program is not installed"

# The installed unit, checked as systemd would load it.
systemd-analyze verify /lib/systemd/system/weighstation.service || fail "the unit does not verify"

# The unit's command and environment, as its user, on a free port.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '[SETTINGS]\nPORT=%s\n' "$port" >"$base/weighstation.ini"
chown weighstation:weighstation "$base/weighstation.ini"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
user=$(sed -n 's/^User=//p' "$unit")
mapfile -t environment < <(sed -n 's/^Environment=//p' "$unit")
stop_timeout=$(sed -n 's/^TimeoutStopSec=//p' "$unit")
cd "$base"
# shellcheck disable=SC2086 # the unit's command line is split into words as systemd does
runuser -u "$user" -- env -u DISPLAY -u WAYLAND_DISPLAY "${environment[@]}" $exec_start \
  >"/tmp/weighstation-package.$$.log" 2>&1 &
station=$!
cd - >/dev/null

status=""
for _ in $(seq 1 120); do
  status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/" || true)
  [ "$status" = 200 ] && break
  sleep 0.5
done
[ "$status" = 200 ] || { cat "/tmp/weighstation-package.$$.log"; fail "the page did not answer (status $status)"; }
[ "$(ps -o user= -p "$(pgrep -P "$station" -n)")" = weighstation ] ||
  fail "the station does not run as weighstation"
[ -f "$base/weighstation.state" ] || [ -d "$base/competitions" ] || fail "nothing was written to $base"
echo "the page answered 200 on port $port, the station runs as $user in $base"

# systemd signals the station itself; runuser, between, waits for it and gives its exit code.
program=$(pgrep -P "$station" -n)
started=$SECONDS
kill -TERM "$program"
for _ in $(seq 1 $((stop_timeout * 10))); do
  kill -0 "$station" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$station" 2>/dev/null; then fail "still running ${stop_timeout}s after SIGTERM"; fi
wait "$station" && code=0 || code=$?
[ "$code" = 0 ] || { cat "/tmp/weighstation-package.$$.log"; fail "exit code $code after SIGTERM"; }
echo "stopped by SIGTERM in $((SECONDS - started))s (time-out ${stop_timeout}s), exit code 0"
station=""
rm -f "/tmp/weighstation-package.$$.log"

dpkg --purge weighstation >/dev/null || fail "dpkg --purge failed"
[ ! -e /opt/weighstation/weighstation ] || fail "the program is still there after purging"
[ ! -e /lib/systemd/system/weighstation.service ] || fail "the unit is still there after purging"
echo "package test passed"
