#!/usr/bin/env bash
# Every figure of the results computed in memory, each beside its reference measured in the same
# run and its target, saying "met" or "not met":
#   - from results_model_figures (a station in that process): the refresh after one weigh-in,
#     the quiet weigh-in round trip at 500 and 2,000 teams, the model's memory at 2,000 teams;
#   - on a running station with a 500-team competition: the weigh-in round trip (curl, median of
#     $POSTS) while wrk reads the results page with gzip on 100 connections, beside the quiet
#     round trip of the same station;
#   - the results page against nginx serving the same bytes, plain and gzip, 200 connections.
#   Usage: bench/results/model_figures.sh   (BUILD_DIR=..., DURATION=10s, POSTS=15, RUNS=15;
#          FIGURES=0 leaves out the first part)
source "$(dirname "$0")/../http/common.sh"
duration=${DURATION:-10s}
posts=${POSTS:-15}
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

# Built every time, so the figures are those of the sources as they are.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWS_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target results_model_figures results_bench_competition \
  weighstation >/dev/null

# Wall times stretch with whatever else runs on the machine: the load is printed beside them.
load() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores ($1)"; }
load "start"
echo "figure                                                         measured       reference (same run)                     target"
if [ "${FIGURES:-1}" != 0 ]; then
  "$build/results_model_figures" "${RUNS:-15}" 2>"$scratch/figures.txt"
fi

load "before the station figures"
start_station
mkdir -p "$station/competitions"
file=$("$build/results_bench_competition" "$station/competitions/" 500)
# A changing request is taken only from the station's own pages: the Origin says so.
origin=(-H "Origin: http://127.0.0.1:$ws_port")
curl -s -o /dev/null "${origin[@]}" "http://127.0.0.1:$ws_port/setasdefault?$(basename "$file")"
# Every figure below is of this competition's results: without it selected they would be of
# an empty page and an error answer.
curl -s -o "$scratch/selected.html" "http://127.0.0.1:$ws_port/results"
grep -q 'Team 1' "$scratch/selected.html" || {
  echo "the bench competition is not selected: no station figures"; exit 1; }

# median_post: the median time of $posts weigh-ins through the station, in ms.
median_post() {
  for i in $(seq "$posts"); do
    # Only an answer with the weigh station form again counts as a stored weigh-in.
    curl -s -o "$scratch/answer.html" -w '%{time_total}\n' \
      "${origin[@]}" --data "scaleteam=$((i % 500 + 1))&scalespecies=1&scalefish=1&scaledead=0&scaleshort=0&scalelength=0&scaleweight=1.5&scalelate=0&scaletourbonus=0" \
      "http://127.0.0.1:$ws_port/addweight"
    grep -q 'action="addweight"' "$scratch/answer.html" &&
      ! grep -q 'Select a competition' "$scratch/answer.html" ||
      { echo "a weigh-in was not stored" >&2; exit 1; }
  done | sort -n | awk '{ t[NR] = $1 * 1000 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

verdict() { awk -v v="$1" -v t="$2" -v dir="$3" 'BEGIN { ok = dir == "max" ? v <= t : v >= t; print ok ? "met" : "not met" }'; }

median_post >/dev/null # warms the station's attachment and the first refresh
quiet=$(median_post)
wrk -t2 -c100 -d60s -H 'Accept-Encoding: gzip' "http://127.0.0.1:$ws_port/results" \
  >"$scratch/load.log" 2>&1 &
wrk_pid=$!
pids+=("$wrk_pid")
sleep 3
loaded=$(median_post)
kill "$wrk_pid" 2>/dev/null || true
wait "$wrk_pid" 2>/dev/null || true
printf '%-58s %9.1f ms   reference %-28s target <= %-6s %s\n' \
  "weigh-in round trip, median, 100 connections reading" "$loaded" "$(printf '%.1f ms (quiet)' "$quiet")" 120 \
  "$(verdict "$loaded" 120 max)"

# The results page against nginx on the same bytes.
www=$scratch/www
mkdir -p "$www"
curl -s -o "$www/results" "http://127.0.0.1:$ws_port/results"
curl -s -D "$scratch/results.head" -H 'Accept-Encoding: gzip' -o "$www/results.gz" \
  "http://127.0.0.1:$ws_port/results"
grep -qi '^content-encoding: *gzip' "$scratch/results.head" || gzip -6 -n -c "$www/results" >"$www/results.gz"
touch -r "$www/results" "$www/results.gz"
start_nginx "$www" 'gzip_static on;'
wait_for "http://127.0.0.1:$nginx_port/results"
rate() {
  sleep 3
  wrk -t2 -c200 -d"$duration" "$@" | tee -a "$scratch/wrk.log" | awk '/^Requests\/sec:/ { print $2 }'
}
for encoding in plain gzip; do
  header=()
  [ "$encoding" = gzip ] && header=(-H 'Accept-Encoding: gzip')
  ws=$(rate "${header[@]}" "http://127.0.0.1:$ws_port/results")
  ng=$(rate "${header[@]}" "http://127.0.0.1:$nginx_port/results")
  ratio=$(awk -v a="$ws" -v b="$ng" 'BEGIN { printf "%.2f", a / b }')
  printf '%-58s %9s x    reference %-28s target >= %-6s %s\n' \
    "results page vs nginx, $encoding, 200 connections" "$ratio" \
    "$(printf '%.0f/%.0f req/s' "$ws" "$ng")" 0.9 "$(verdict "$ratio" 0.9 min)"
done
grep -E 'Socket errors|Non-2xx' "$scratch/wrk.log" "$scratch/load.log" || true
uptime
