#!/usr/bin/env bash
# Requests per second of (a) a 20 KB page from a page handler and (b) a 20 KB static file, next
# to nginx serving the same file: wrk with keep-alive, 2 threads, 50 connections, 10 s each.
# Target: (a) and (b) at least 0.7 x nginx.   Usage: bench/http/throughput.sh  (BUILD_DIR=...)
source "$(dirname "$0")/common.sh"
duration=${DURATION:-10s}

python3 - "$scratch/static20k.html" <<'PY'
import sys
line = "<tr><td>1</td><td>Team</td><td class=\"weight\">12.345 kg</td></tr>\n"
text = "<table>\n" + line * ((20 * 1024 - 17) // len(line))
text += " " * (20 * 1024 - 9 - len(text)) + "</table>\n"
open(sys.argv[1], "w").write(text)
PY

start_bench_server "$scratch/server.out" --root "$scratch" --page-bytes 20480
ws_port=$bench_port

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
  client_body_temp_path $scratch/nginx/body;
  proxy_temp_path $scratch/nginx/proxy;
  fastcgi_temp_path $scratch/nginx/fastcgi;
  uwsgi_temp_path $scratch/nginx/uwsgi;
  scgi_temp_path $scratch/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $scratch;
  }
}
CONF
nginx -p "$scratch/nginx" -c "$scratch/nginx/nginx.conf" -g 'daemon off;' &
pids+=($!)
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$nginx_port/static20k.html" && break
  sleep 0.05
done

page_url="http://127.0.0.1:$ws_port/results"
file_url="http://127.0.0.1:$ws_port/static20k.html"
nginx_url="http://127.0.0.1:$nginx_port/static20k.html"
for url in "$page_url" "$file_url" "$nginx_url"; do
  printf '%-48s %s\n' "$url" "$(curl -s -o /dev/null -w '%{http_code} %{size_download} bytes' "$url")"
done

rate() {
  wrk -t2 -c50 -d"$duration" "$1" | tee -a "$scratch/wrk.log" | awk '/^Requests\/sec:/ { print $2 }'
}
page=$(rate "$page_url")
file=$(rate "$file_url")
nginx=$(rate "$nginx_url")
grep -E 'Socket errors|Non-2xx' "$scratch/wrk.log" || true

echo
awk -v page="$page" -v file="$file" -v nginx="$nginx" 'BEGIN {
  printf "(a) page from a page handler  %10.0f requests/s  %.2f x nginx\n", page, page / nginx
  printf "(b) static file               %10.0f requests/s  %.2f x nginx\n", file, file / nginx
  printf "    nginx, same file          %10.0f requests/s\n", nginx
}'
