# Shared by the bench scripts: the build directory with the bench server, a scratch directory
# removed at exit, free ports, and starting the bench server.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
server_bin=$build/http_bench_server

scratch=$(mktemp -d /tmp/ws-bench-XXXXXX)
chmod 755 "$scratch"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# ensure_built <target> [build-directory]: builds the program, with the benchmarks turned on
# (they are off by default), when it is missing.
ensure_built() {
  local dir=${2:-$build}
  if [ ! -x "$dir/$1" ]; then
    echo "Building $1 in $dir"
    cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWS_BENCH=ON -DWS_WEB_ASSETS=OFF >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target "$1" >/dev/null
  fi
}

# start_bench_server <output-file> <arguments...>: starts it, waits for its port, sets
# bench_pid and bench_port.
start_bench_server() {
  local out=$1
  shift
  ensure_built http_bench_server
  "$server_bin" "$@" >"$out" 2>&1 &
  bench_pid=$!
  pids+=("$bench_pid")
  for _ in $(seq 100); do
    if grep -q '^port=' "$out"; then
      bench_port=$(sed -n 's/^port=//p' "$out")
      return 0
    fi
    sleep 0.05
  done
  echo "bench server did not start:"; cat "$out"; exit 1
}

# start_nginx <root> [directives]: nginx on a free loopback port serving root with a private
# config and any further server directives; sets nginx_port.
start_nginx() {
  local root=$1 extra=${2:-}
  nginx_port=$(free_port)
  mkdir -p "$scratch/nginx"
  cat >"$scratch/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $scratch/nginx/nginx.pid;
error_log $scratch/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  default_type text/html;
  client_body_temp_path $scratch/nginx/body;
  proxy_temp_path $scratch/nginx/proxy;
  fastcgi_temp_path $scratch/nginx/fastcgi;
  uwsgi_temp_path $scratch/nginx/uwsgi;
  scgi_temp_path $scratch/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $root;
    $extra
  }
}
CONF
  nginx -p "$scratch/nginx" -c "$scratch/nginx/nginx.conf" -g 'daemon off;' &
  pids+=($!)
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && return 0
    sleep 0.05
  done
}

# requests_per_second <url> [connections]: wrk with keep-alive, 2 threads, for $duration.
requests_per_second() {
  wrk -t2 -c"${2:-50}" -d"${duration:-10s}" "$1" | tee -a "$scratch/wrk.log" |
    awk '/^Requests\/sec:/ { print $2 }'
}

# wait_for <url>: until it answers, 10 s at most.
wait_for() {
  for _ in $(seq 200); do
    curl -s -o /dev/null "$1" && return 0
    sleep 0.05
  done
  echo "no answer from $1"; exit 1
}

# start_station: a copy of the built station in a directory of its own, as a user would run it,
# on a free port; sets station (its directory) and ws_port.
start_station() {
  ensure_built weighstation
  station=$scratch/station
  mkdir -p "$station"
  cp "$build/weighstation" "$station/"
  cp -r "$build/html" "$station/" 2>/dev/null || true
  ws_port=$(free_port)
  printf '[SETTINGS]\nPORT=%s\n' "$ws_port" >"$station/weighstation.ini"
  (cd "$station" && TMPDIR=$station DISPLAY= WAYLAND_DISPLAY= exec ./weighstation \
    >"$scratch/station.out" 2>&1) &
  pids+=($!)
  wait_for "http://127.0.0.1:$ws_port/home"
}
