#!/usr/bin/env bash
# 1,000 simultaneous keep-alive connections, each served one request while all stay open, and
# the server's peak resident memory (VmHWM). Runs twice: with the connection cap raised above
# 1,000 (every connection must be served), and with the default cap of 512 (the connections
# below the cap must all be served, the rest closed).
#   Usage: bench/http/connections.sh  (BUILD_DIR=..., CONNECTIONS=1000)
source "$(dirname "$0")/common.sh"
connections=${CONNECTIONS:-1000}
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

client=$scratch/client.py
cat >"$client" <<'PY'
import selectors, socket, sys, time
port, count = int(sys.argv[1]), int(sys.argv[2])
sockets = []
for i in range(count):
    s = socket.create_connection(("127.0.0.1", port))
    sockets.append(s)
request = b"GET /results HTTP/1.1\r\nHost: bench\r\n\r\n"
for s in sockets:
    try:
        s.sendall(request)
    except OSError:
        pass
selector = selectors.DefaultSelector()
state = {}
for s in sockets:
    s.setblocking(False)
    selector.register(s, selectors.EVENT_READ)
    state[s] = b""
served = refused = 0
deadline = time.time() + 60
while state and time.time() < deadline:
    for key, _ in selector.select(timeout=1):
        s = key.fileobj
        try:
            chunk = s.recv(65536)
        except OSError:
            chunk = b""
        if not chunk:
            refused += 1
        else:
            state[s] += chunk
            head, sep, body = state[s].partition(b"\r\n\r\n")
            if not sep:
                continue
            length = 0
            for line in head.split(b"\r\n")[1:]:
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            if len(body) < length:
                continue
            if head.startswith(b"HTTP/1.1 200"):
                served += 1
            else:
                refused += 1
        selector.unregister(s)
        del state[s]
print(f"open={len(sockets)} served={served} refused={refused} unanswered={len(state)}", flush=True)
# Hold every connection open until killed, so the server keeps them all.
time.sleep(600)
PY

run() {
  local cap=$1
  start_bench_server "$scratch/server-$cap.out" --page-bytes 20480 --max-connections "$cap"
  local pid=$bench_pid
  local rss_before
  rss_before=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  # The client holds its connections until it is killed; its result line comes first.
  python3 "$client" "$bench_port" "$connections" >"$scratch/client-$cap.out" 2>&1 &
  local client_pid=$!
  pids+=("$client_pid")
  for _ in $(seq 1200); do
    grep -q '^open=' "$scratch/client-$cap.out" && break
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.1
  done
  local result
  result=$(head -n 1 "$scratch/client-$cap.out")
  local hwm threads
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
  threads=$(awk '/^Threads/ { print $2 }' "/proc/$pid/status")
  printf 'cap %4d: %s; server threads %d; VmRSS idle %d KiB; peak VmHWM %d KiB (%.1f MiB)\n' \
    "$cap" "$result" "$threads" "$rss_before" "$hwm" "$(awk -v k="$hwm" 'BEGIN { print k / 1024 }')"
  kill "$client_pid"
  wait "$client_pid" 2>/dev/null || true
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

run $((connections + 100))
run 512
