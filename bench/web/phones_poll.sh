#!/usr/bin/env bash
# The station's own processor time while phones keep a report open: each phone asks for the
# report's fragment with its entity tag every few seconds over a kept-alive connection (as the
# report pages' script does), from source addresses 127.0.0.2 to 127.0.0.9 (the station takes
# at most 64 connections from one address). The station has a competition of 500 teams selected.
# Its utime + stime (/proc/<pid>/stat) over the measured window, as a share of one core, next to
# the same window with no phones (the station's own timers). Target: under 10% of one core.
#   Usage: bench/web/phones_poll.sh   (BUILD_DIR=... for weighstation and results_e2e_competition,
#          PHONES=500, INTERVAL=3, DURATION=60, TEAMS=500, PAGE=<the polled fragment>)
source "$(dirname "$0")/../http/common.sh"
phones=${PHONES:-500}
interval=${INTERVAL:-3}
duration=${DURATION:-60}
teams=${TEAMS:-500}
page=${PAGE:-fragresults}
sources=8
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

[ -x "$build/results_e2e_competition" ] ||
  { echo "build results_e2e_competition first (scripts/build.sh --target results_e2e_competition)"; exit 1; }
start_station
station_pid=${pids[-1]}
mkdir -p "$station/competitions"
file=$("$build/results_e2e_competition" "$station/competitions/" "$((teams - 3))")
# Selecting changes the station, so it must come from one of the station's own pages.
curl -s -o /dev/null -H 'Sec-Fetch-Site: same-origin' \
  "http://127.0.0.1:$ws_port/setasdefault?$(basename "$file")"
# The first refresh of the selected competition runs after the answer.
for _ in $(seq 120); do
  grep -q "Team 4" <(curl -s "http://127.0.0.1:$ws_port/$page") && break
  sleep 0.5
done
grep -q "Team 4" <(curl -s "http://127.0.0.1:$ws_port/$page") ||
  { echo "$page lacks the teams: the competition was not selected"; exit 1; }
size=$(curl -s -o /dev/null -w '%{size_download}' "http://127.0.0.1:$ws_port/$page")
gzip_size=$(curl -s -H 'Accept-Encoding: gzip' -o /dev/null -w '%{size_download}' \
  "http://127.0.0.1:$ws_port/$page")
tag=$(curl -s -D - -o /dev/null "http://127.0.0.1:$ws_port/$page" | sed -n 's/^ETag: *//Ip' | tr -d '\r')
[ -n "$tag" ] || { echo "$page has no entity tag"; exit 1; }

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$station_pid/stat"; }
# share <seconds>: the station's processor time over the next seconds, in % of one core.
share() {
  local before after
  before=$(ticks)
  sleep "$1"
  after=$(ticks)
  awk -v t=$((after - before)) -v hz="$hz" -v s="$1" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

idle=$(share "$duration")
warmup=$((2 * interval))
python3 "$(dirname "$0")/phones_poll.py" "$ws_port" "$page" "$phones" "$interval" \
  "$((warmup + duration + interval))" 2 "$sources" >"$scratch/phones.out" &
client=$!
pids+=("$client")
sleep "$warmup"
busy=$(share "$duration")
wait "$client"

printf '%s: %s bytes plain, %s bytes gzip, %s teams\n' "$page" "$size" "$gzip_size" "$teams"
printf 'load average at the end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'no phones:                                  %6s%% of one core over %ss\n' "$idle" "$duration"
printf '%s phones every %ss from %s addresses:    %6s%% of one core over %ss\n' \
  "$phones" "$interval" "$sources" "$busy" "$duration"
printf 'answers (whole run, by status): %s\n' "$(cat "$scratch/phones.out")"
