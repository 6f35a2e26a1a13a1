#!/usr/bin/env bash
# Requests per second of the running station: the framed clock page (translated per request)
# and a data answer ("getcompdate"), each next to nginx serving a file of the same bytes.
# Targets: framed page at least 0.6 x nginx, data answer at least 0.7 x nginx.
# Usage: bench/web/station_throughput.sh   (BUILD_DIR=..., DURATION=10s)
source "$(dirname "$0")/../http/common.sh"
duration=${DURATION:-10s}

start_station

page_url="http://127.0.0.1:$ws_port/home"
data_url="http://127.0.0.1:$ws_port/getcompdate"
mkdir -p "$scratch/same"
curl -s "$page_url" >"$scratch/same/page.html"
curl -s "$data_url" >"$scratch/same/data.html"
start_nginx "$scratch/same"
for url in "$page_url" "$data_url"; do
  printf '%-44s %s\n' "$url" "$(curl -s -o /dev/null -w '%{http_code} %{size_download} bytes' "$url")"
done

page=$(requests_per_second "$page_url")
page_nginx=$(requests_per_second "http://127.0.0.1:$nginx_port/page.html")
data=$(requests_per_second "$data_url")
data_nginx=$(requests_per_second "http://127.0.0.1:$nginx_port/data.html")
grep -E 'Socket errors|Non-2xx' "$scratch/wrk.log" || true

echo
awk -v p="$page" -v pn="$page_nginx" -v d="$data" -v dn="$data_nginx" 'BEGIN {
  printf "framed clock page   %9.0f requests/s   nginx same bytes %9.0f   %.2f x nginx\n", p, pn, p / pn
  printf "getcompdate answer  %9.0f requests/s   nginx same bytes %9.0f   %.2f x nginx\n", d, dn, d / dn
}'
