#!/usr/bin/env bash
# Requests per second of the running station on the framed results page, the raw results
# fragment and the "getoverallposistion" event text, each next to nginx serving the same bytes:
# wrk with keep-alive, 2 threads, 200 connections, 10 s each, once plain and once with
# "Accept-Encoding: gzip" (nginx then serves a gzip_static copy of the same bytes; when the
# station compresses an answer, that copy is the station's own compressed body). The station
# has a competition of 500 teams, 3 weigh-in days and 3,000 weigh-ins selected, so the answers
# are the cached texts of a real refresh. Targets: each at least 0.7 x nginx; the framed results
# page at least 5 x smaller on the wire with gzip.
#   Usage: bench/results/pages_throughput.sh   (BUILD_DIR=... for weighstation,
#          BENCH_BUILD_DIR=... for results_bench_competition, DURATION=10s, TEAMS=500)
source "$(dirname "$0")/../http/common.sh"
bench_build=${BENCH_BUILD_DIR:-$build}
duration=${DURATION:-10s}
teams=${TEAMS:-500}
pages="results rawresults getoverallposistion"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

ensure_built results_bench_competition "$bench_build"
start_station

mkdir -p "$station/competitions"
file=$("$bench_build/results_bench_competition" "$station/competitions/" "$teams")
name=$(basename "$file")
curl -s -o /dev/null "http://127.0.0.1:$ws_port/setasdefault?$name"

# nginx serves exactly the bytes the station answers, plain and compressed.
www=$scratch/www
mkdir -p "$www"
for page in $pages; do
  curl -s -o "$www/$page" "http://127.0.0.1:$ws_port/$page"
  curl -s -D "$scratch/$page.head" -H 'Accept-Encoding: gzip' -o "$www/$page.gz" \
    "http://127.0.0.1:$ws_port/$page"
  if ! grep -qi '^content-encoding: *gzip' "$scratch/$page.head"; then
    gzip -6 -n -c "$www/$page" >"$www/$page.gz"
  fi
  touch -r "$www/$page" "$www/$page.gz"
done
grep -q "Team" "$www/rawresults" || { echo "the results are empty"; exit 1; }
gunzip -c "$www/results.gz" | cmp -s - "$www/results" ||
  echo "note: the station's compressed results page differs from its plain page (date or id)"

start_nginx "$www" 'gzip_static on;'
wait_for "http://127.0.0.1:$nginx_port/results"

wire() { curl -s -o /dev/null -w '%{size_download}' "$@"; }
printf '%-20s %16s %16s %18s %18s\n' page "station plain" "nginx plain" "station gzip" "nginx gzip"
for page in $pages; do
  printf '%-20s %10s bytes %10s bytes %12s bytes %12s bytes\n' "$page" \
    "$(wire "http://127.0.0.1:$ws_port/$page")" "$(wire "http://127.0.0.1:$nginx_port/$page")" \
    "$(wire -H 'Accept-Encoding: gzip' "http://127.0.0.1:$ws_port/$page")" \
    "$(wire -H 'Accept-Encoding: gzip' "http://127.0.0.1:$nginx_port/$page")"
done
plain=$(wire "http://127.0.0.1:$ws_port/results")
packed=$(wire -H 'Accept-Encoding: gzip' "http://127.0.0.1:$ws_port/results")
awk -v p="$plain" -v g="$packed" \
  'BEGIN { printf "framed results on the wire: %d bytes plain, %d with gzip, %.1f x smaller\n", p, g, p / g }'

# A pause first, so the previous run's last answers are not still being written.
rate() {
  sleep 3
  wrk -t2 -c200 -d"$duration" "$@" | tee -a "$scratch/wrk.log" | awk '/^Requests\/sec:/ { print $2 }'
}
echo
uptime
for page in $pages; do
  for encoding in plain gzip; do
    header=()
    [ "$encoding" = gzip ] && header=(-H 'Accept-Encoding: gzip')
    ws=$(rate "${header[@]}" "http://127.0.0.1:$ws_port/$page")
    ng=$(rate "${header[@]}" "http://127.0.0.1:$nginx_port/$page")
    awk -v p="$page" -v e="$encoding" -v ws="$ws" -v ng="$ng" 'BEGIN {
      printf "%-20s %-5s station %9.0f requests/s   nginx %9.0f requests/s   %.2f x nginx\n", p, e, ws, ng, ws / ng
    }'
  done
done
grep -E 'Socket errors|Non-2xx' "$scratch/wrk.log" || true
