#!/usr/bin/env bash
# Peak memory of the station under the three ways one device could take its memory, each on a
# fresh station: the station's peak resident memory (VmHWM) just after start and after the
# case, and the growth (target: under 100 MiB each).
#   forms:   CONNECTIONS (480) kept-alive connections from 8 addresses, each posting an 8 MiB
#            form and staying open after its answer.
#   halfsent: HALF (64) connections from one address, each announcing an 8 MiB form and
#            sending half of it, held for HOLD_S (15) seconds.
#   video:   READERS (10) slow readers of a VIDEO_MB (200) MiB video, each reading about 1 MiB a
#            second for READ_S (15) seconds.
#   Usage: bench/http/memory.sh [forms|halfsent|video ...]  (BUILD_DIR=... for another build)
source "$(dirname "$0")/common.sh"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(forms halfsent video)

client=$scratch/memory_client.py
cat >"$client" <<'PY'
import socket, sys, threading, time
from concurrent.futures import ThreadPoolExecutor
case, port = sys.argv[1], int(sys.argv[2])
form_size = 8 * 1024 * 1024

def form_head(length):
    return (b"POST /home HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            b"Content-Type: application/x-www-form-urlencoded\r\n"
            b"Content-Length: " + str(length).encode() + b"\r\n\r\n")

def read_answer(s):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(65536)
        if not chunk:
            return "closed"
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        chunk = s.recv(65536)
        if not chunk:
            break
        body += chunk
    return head.split(b" ")[1].decode()

def forms(count):
    body = b"text=" + b"x" * (form_size - 5)
    kept, statuses, lock = [], {}, threading.Lock()
    def one(i):
        source = "127.0.0.%d" % (2 + i % 8)
        s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
        try:
            s.sendall(form_head(len(body)) + body)
            status = read_answer(s)
        except OSError:
            status = "closed"
        with lock:
            kept.append(s)
            statuses[status] = statuses.get(status, 0) + 1
    with ThreadPoolExecutor(32) as pool:
        list(pool.map(one, range(count)))
    return kept, statuses

def halfsent(count, hold):
    body = b"text=" + b"x" * (form_size - 5)
    # In parallel: a body the station has no room for is not read until it is refused.
    def one(i):
        s = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.2", 0))
        try:
            s.sendall(form_head(len(body)) + body[: len(body) // 2])
        except OSError:
            pass
        return s
    with ThreadPoolExecutor(count) as pool:
        futures = [pool.submit(one, i) for i in range(count)]
        time.sleep(hold)
        kept = [f.result() for f in futures]
    return kept, {"held": len(kept)}

def video(readers, seconds):
    statuses, lock = {}, threading.Lock()
    def one(i):
        s = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.3", 0))
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
        s.sendall(b"GET /videos/big.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        got, end = 0, time.time() + seconds
        while time.time() < end:
            chunk = s.recv(65536)
            if not chunk:
                break
            got += len(chunk)
            time.sleep(0.06)
        with lock:
            statuses[got // (1024 * 1024)] = statuses.get(got // (1024 * 1024), 0) + 1
        return s
    with ThreadPoolExecutor(readers) as pool:
        kept = list(pool.map(one, range(readers)))
    return kept, {"MiB read per reader": statuses}

if case == "forms":
    kept, result = forms(int(sys.argv[3]))
elif case == "halfsent":
    kept, result = halfsent(int(sys.argv[3]), float(sys.argv[4]))
else:
    kept, result = video(int(sys.argv[3]), float(sys.argv[4]))
print("result=%s" % result, flush=True)
PY

hwm_kib() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

run_case() {
  local name=$1
  start_station
  # The station's subshell execs the program: the last process started is the station.
  local pid=${pids[-1]}
  local args
  case $name in
    forms) args=("${CONNECTIONS:-480}") ;;
    halfsent) args=("${HALF:-64}" "${HOLD_S:-15}") ;;
    video)
      mkdir -p "$station/videos"
      head -c "$((${VIDEO_MB:-200} * 1024 * 1024))" /dev/urandom >"$station/videos/big.mp4"
      args=("${READERS:-10}" "${READ_S:-15}") ;;
  esac
  local before after
  before=$(hwm_kib "$pid")
  local result
  result=$(python3 "$client" "$name" "$ws_port" "${args[@]}" 2>&1 | tail -n 1)
  after=$(hwm_kib "$pid")
  printf '%-9s VmHWM at start %6.1f MiB, after %7.1f MiB, growth %7.1f MiB; %s\n' "$name" \
    "$(awk -v k="$before" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$after" 'BEGIN { print k / 1024 }')" \
    "$(awk -v a="$after" -v b="$before" 'BEGIN { print (a - b) / 1024 }')" "$result"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  rm -rf "$station"
}

for name in "${cases[@]}"; do run_case "$name"; done
