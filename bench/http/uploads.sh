#!/usr/bin/env bash
# Memory and disk of parallel large uploads: PARALLEL (20) clients each post a SIZE_MB (30) MiB
# multipart file to the station at once, first to a page that takes no files (addweight), then
# to the archive import page. Prints the answers, the station's resident memory before
# (VmRSS) and its peak (VmHWM) after each round, and what was left in its tmp directory.
#   Usage: bench/http/uploads.sh  (BUILD_DIR=..., PARALLEL=20, SIZE_MB=30)
source "$(dirname "$0")/common.sh"
parallel=${PARALLEL:-20}
size_mb=${SIZE_MB:-30}

client=$scratch/upload_client.py
cat >"$client" <<'PY'
import socket, sys, threading
port, page, parallel, size = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
boundary = b"----BenchBoundary7MA4YWxkTrZu0gW"
head = (b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"archive\"; "
        b"filename=\"big.zip\"\r\nContent-Type: application/zip\r\n\r\n")
tail = b"\r\n--" + boundary + b"--\r\n"
chunk = b"x" * 65536
answers = []

def post():
    s = socket.create_connection(("127.0.0.1", port))
    length = len(head) + size + len(tail)
    s.sendall(b"POST /" + page.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              b"Content-Type: multipart/form-data; boundary=" + boundary + b"\r\n"
              b"Content-Length: " + str(length).encode() + b"\r\n\r\n" + head)
    try:
        left = size
        while left > 0:
            n = min(left, len(chunk))
            s.sendall(chunk[:n])
            left -= n
        s.sendall(tail)
    except OSError:
        pass
    try:
        status = s.recv(64).split(b" ")[1].decode()
    except (OSError, IndexError):
        status = "closed"
    answers.append(status)
    s.close()

threads = [threading.Thread(target=post) for _ in range(parallel)]
for t in threads: t.start()
for t in threads: t.join()
print(" ".join(f"{answers.count(a)}x{a}" for a in sorted(set(answers))))
PY

start_station
pid=${pids[-1]}
[ -n "$pid" ] || { echo "station process not found"; exit 1; }
kib() { awk -v k="$1" 'BEGIN { printf "%.0f MiB", k / 1024 }'; }
for page in addweight importarchivefile; do
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  answers=$(python3 "$client" "$ws_port" "$page" "$parallel" $((size_mb * 1024 * 1024)))
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
  left=$(find "$station/tmp" -type f 2>/dev/null | wc -l)
  echo "$parallel x $size_mb MiB to $page: answers $answers; VmRSS before $(kib "$rss"), peak VmHWM $(kib "$hwm"); files left in tmp: $left"
done
