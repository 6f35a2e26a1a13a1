#!/usr/bin/env bash
# Requests per second of the running station on (a) the framed results page, (b) the raw
# results fragment and (c) the "getoverallposistion" event stream, each next to nginx serving
# the same bytes: wrk with keep-alive, 2 threads, 200 connections, 10 s each. The station has a
# competition of 500 teams, 3 weigh-in days and 3,000 weigh-ins selected, so the answers are
# the cached texts of a real refresh. Target: each at least 0.7 x nginx.
#   Usage: bench/results/pages_throughput.sh   (BUILD_DIR=... for weighstation,
#          BENCH_BUILD_DIR=... for results_bench_competition, DURATION=10s, TEAMS=500)
source "$(dirname "$0")/../http/common.sh"
bench_build=${BENCH_BUILD_DIR:-$build}
duration=${DURATION:-10s}
teams=${TEAMS:-500}
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

ensure_built results_bench_competition "$bench_build"
start_station

mkdir -p "$station/competitions"
file=$("$bench_build/results_bench_competition" "$station/competitions/" "$teams")
name=$(basename "$file")
curl -s -o /dev/null "http://127.0.0.1:$ws_port/setasdefault?$name"

# nginx serves exactly the bytes the station answers.
www=$scratch/www
mkdir -p "$www"
curl -s -o "$www/results" "http://127.0.0.1:$ws_port/results"
curl -s -o "$www/rawresults" "http://127.0.0.1:$ws_port/rawresults"
curl -s -o "$www/getoverallposistion" "http://127.0.0.1:$ws_port/getoverallposistion"
grep -q "Team" "$www/rawresults" || { echo "the results are empty"; exit 1; }

start_nginx "$www"
wait_for "http://127.0.0.1:$nginx_port/results"

for page in results rawresults getoverallposistion; do
  printf '%-20s station %7s bytes, nginx %7s bytes\n' "$page" \
    "$(curl -s -o /dev/null -w '%{size_download}' "http://127.0.0.1:$ws_port/$page")" \
    "$(curl -s -o /dev/null -w '%{size_download}' "http://127.0.0.1:$nginx_port/$page")"
done

# A pause first, so the previous run's last answers are not still being written.
rate() {
  sleep 3
  wrk -t2 -c200 -d"$duration" "$1" | tee -a "$scratch/wrk.log" | awk '/^Requests\/sec:/ { print $2 }'
}
echo
for page in results rawresults getoverallposistion; do
  ws=$(rate "http://127.0.0.1:$ws_port/$page")
  ng=$(rate "http://127.0.0.1:$nginx_port/$page")
  awk -v p="$page" -v ws="$ws" -v ng="$ng" 'BEGIN {
    printf "%-20s station %9.0f requests/s   nginx %9.0f requests/s   %.2f x nginx\n", p, ws, ng, ws / ng
  }'
done
grep -E 'Socket errors|Non-2xx' "$scratch/wrk.log" || true
