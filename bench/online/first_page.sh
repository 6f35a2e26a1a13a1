#!/usr/bin/env bash
# Time from starting the station to its first answered page while ONLINEURL points at a
# loopback listener that accepts connections and never answers (target: under 1 s), next to
# the same start with no online service set up. Five rounds each; each round and the median.
#   Usage: bench/online/first_page.sh   (BUILD_DIR=... for weighstation, ROUNDS=5)
source "$(dirname "$0")/../http/common.sh"
rounds=${ROUNDS:-5}

# A listener that takes every connection and never says a word.
silent_port=$(free_port)
python3 - "$silent_port" <<'PY' &
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(64)
held = []
while True:
    conn, _ = s.accept()
    held.append(conn)
PY
pids+=($!)

station=$scratch/station
mkdir -p "$station"
cp "$build/weighstation" "$station/"
cp -r "$build/html" "$station/" 2>/dev/null || true

# one_start <online url>: prints the milliseconds from launch to the first answered page.
one_start() {
  local port
  port=$(free_port)
  printf '[SETTINGS]\nPORT=%s\nONLINEURL=%s\n' "$port" "$1" >"$station/weighstation.ini"
  local start end pid
  start=$(date +%s%N)
  (cd "$station" && TMPDIR=$station DISPLAY= WAYLAND_DISPLAY= exec ./weighstation \
    >>"$scratch/station.out" 2>&1) &
  pid=$!
  for _ in $(seq 2000); do
    if curl -s -o /dev/null --max-time 5 "http://127.0.0.1:$port/home"; then break; fi
    sleep 0.005
  done
  end=$(date +%s%N)
  kill -INT "$pid"
  wait "$pid" 2>/dev/null || true
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

for label in silent none; do
  url=""
  [ "$label" = silent ] && url="https://127.0.0.1:$silent_port/"
  times=()
  for _ in $(seq "$rounds"); do times+=("$(one_start "$url")"); done
  printf '%-40s rounds: %s ms   median %s ms\n' \
    "$([ "$label" = silent ] && echo "ONLINEURL at a listener that never answers" || echo "no online service")" \
    "${times[*]}" "$(printf '%s\n' "${times[@]}" | median)"
done
