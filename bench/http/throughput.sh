#!/usr/bin/env bash
# Requests per second of (a) a 20 KB page from a page handler and (b) a 20 KB static file, next
# to nginx serving the same file: wrk with keep-alive, 2 threads, 50 connections, 10 s each.
# Target: (a) and (b) at least 0.7 x nginx.
# Usage: bench/http/throughput.sh   (BUILD_DIR=..., DURATION=10s, ROUNDS=1)
# On a shared machine, ROUNDS=n measures the three in turn n times and prints the medians, so
# that load from elsewhere falls on all three alike.
source "$(dirname "$0")/common.sh"
duration=${DURATION:-10s}
rounds=${ROUNDS:-1}

python3 - "$scratch/static20k.html" <<'PY'
import sys
line = "<tr><td>1</td><td>Team</td><td class=\"weight\">12.345 kg</td></tr>\n"
text = "<table>\n" + line * ((20 * 1024 - 17) // len(line))
text += " " * (20 * 1024 - 9 - len(text)) + "</table>\n"
open(sys.argv[1], "w").write(text)
PY

start_bench_server "$scratch/server.out" --root "$scratch" --page-bytes 20480
start_nginx "$scratch"

page_url="http://127.0.0.1:$bench_port/results"
file_url="http://127.0.0.1:$bench_port/static20k.html"
nginx_url="http://127.0.0.1:$nginx_port/static20k.html"
for url in "$page_url" "$file_url" "$nginx_url"; do
  printf '%-48s %s\n' "$url" "$(curl -s -o /dev/null -w '%{http_code} %{size_download} bytes' "$url")"
done

pages=() files=() nginxes=()
for round in $(seq "$rounds"); do
  pages+=("$(requests_per_second "$page_url")")
  files+=("$(requests_per_second "$file_url")")
  nginxes+=("$(requests_per_second "$nginx_url")")
  [ "$rounds" -gt 1 ] && echo "round $round: page ${pages[-1]}  file ${files[-1]}  nginx ${nginxes[-1]}"
done
grep -E 'Socket errors|Non-2xx' "$scratch/wrk.log" || true
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
page=$(median "${pages[@]}")
file=$(median "${files[@]}")
nginx=$(median "${nginxes[@]}")

echo
awk -v page="$page" -v file="$file" -v nginx="$nginx" 'BEGIN {
  printf "(a) page from a page handler  %10.0f requests/s  %.2f x nginx\n", page, page / nginx
  printf "(b) static file               %10.0f requests/s  %.2f x nginx\n", file, file / nginx
  printf "    nginx, same file          %10.0f requests/s\n", nginx
}'
