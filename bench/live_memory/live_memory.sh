#!/usr/bin/env bash
# Memory a point costs the whole display program (its own process and its web engine processes),
# live and as history. The real relay, site, data server and unit simulator on loopback; the real
# display with its map page under Xvfb, "Load Data Since 3 AM".
#   Live:    a display settles on an empty server; then every unit reports one record a second.
#   History: the same hour files are held aside while a second display settles on an empty
#            server, then put back and fetched whole by the Reload key.
# Every 10 s it prints the points (the window's "N Data Points"), VmRSS of the display, VmRSS
# summed over its web engine processes and the display's CPU time; at the end RSS before/after,
# bytes a point and the display's CPU time a thousand points.
#   bench/live_memory/live_memory.sh [options]
#     --build DIR        build folder (build/ of this tree)
#     --data DIR         data folder (a new /tmp/live-memory-XXXXXX)
#     --relay-port N     relay service port (23435; below the kernel's ephemeral ports)
#     --port-base N      data server's PortBase (23501; the units take the ports above it)
#     --site-port N      web site port (23480)
#     --units N          simulated units (250)
#     --seconds N        seconds of live reports (300)
#     --settle N         seconds a display gets to start and load its map page (40)
#     --x-display N      Xvfb's display number (the first free one from 150)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
data=""
relay_port=23435
port_base=23501
site_port=23480
units=250
seconds=300
settle=40
x_display=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --relay-port) relay_port=$2; shift 2 ;;
    --port-base) port_base=$2; shift 2 ;;
    --site-port) site_port=$2; shift 2 ;;
    --units) units=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --x-display) x_display=$2; shift 2 ;;
    *) echo "unknown option $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
source "$root/bench/common/processes.sh"
source "$root/bench/common/display_probe.sh"
source "$root/bench/common/local_fleet.sh"
prepare_fleet live-memory
export TZ=UTC
first_id=0x000000000101

# kB of one /proc field (e.g. "VmRSS:" in status) summed over processes.
sum_kb() {
  local file=$1 field=$2 sum=0 value
  shift 2
  for pid in "$@"; do
    value=$(awk -v f="$field" '$1 == f { print $2 }' "/proc/$pid/$file" 2>/dev/null) || continue
    sum=$((sum + ${value:-0}))
  done
  echo $sum
}
# "<points> <display RSS kB> <web engine RSS kB> <display RssAnon kB> <display CPU ms>": RssAnon is the display's
# own memory (heap, arrays, engine state); the rest of its RSS is library code and data paged in
# from files, which grows as code runs for the first time (e.g. the software GL's compiler), not
# with the points. (PSS would shift with other programs that share the engine's libraries.)
# CPU time the display process used so far, in milliseconds (user and system).
cpu_ms() {
  local ticks
  ticks=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }') || ticks=0
  echo $((${ticks:-0} * 1000 / $(getconf CLK_TCK)))
}
sample() {
  local display=$1
  echo "$(points_of "$display") $(sum_kb status VmRSS: "$display") $(sum_kb status VmRSS: $(descendants "$display"))" \
    "$(sum_kb status RssAnon: "$display") $(cpu_ms "$display")"
}
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
print_sample() {
  printf '%-14s %8d points  display RSS %7s MB (anonymous %7s MB)  web engine RSS %7s MB  display CPU %6.1f s\n' \
    "$1" "$2" "$(mb "$3")" "$(mb "$5")" "$(mb "$4")" "$(awk -v ms="$6" 'BEGIN { print ms / 1000 }')"
}
# Bytes a point between two samples: display RSS, its anonymous part, and with the web engine.
per_point() {
  local way=$1 p0 d0 e0 a0 c0 p1 d1 e1 a1 c1
  read -r p0 d0 e0 a0 c0 <<<"$2"
  read -r p1 d1 e1 a1 c1 <<<"$3"
  local points=$((p1 - p0))
  [ "$points" -gt 0 ] || { echo "$way: no points arrived" >&2; return; }
  printf '%-8s %8d points  display RSS %6s -> %6s MB = %4d B/point; anonymous %6s -> %6s MB = %4d B/point;' \
    "$way" "$points" "$(mb "$d0")" "$(mb "$d1")" $(((d1 - d0) * 1024 / points)) \
    "$(mb "$a0")" "$(mb "$a1")" $(((a1 - a0) * 1024 / points))
  printf ' with web engine %6s -> %6s MB = %4d B/point;' \
    "$(mb $((d0 + e0)))" "$(mb $((d1 + e1)))" $(((d1 + e1 - d0 - e0) * 1024 / points))
  printf ' display CPU %.1f s = %.1f ms per 1,000 points\n' \
    "$(awk -v ms=$((c1 - c0)) 'BEGIN { print ms / 1000 }')" "$(awk -v ms=$((c1 - c0)) -v n="$points" 'BEGIN { print ms * 1000 / n }')"
}
wait_quiet() { sleep "$1" & wait $!; }

write_fleet_settings
export QT_QPA_PLATFORM=offscreen
start_fleet_servers

start_fleet_desktop

start_display() {
  QT_QPA_PLATFORM=xcb "$bin/wandorel" >>"$logs/display.out" 2>&1 &
  display=$!
  pids+=("$display")
  wait_quiet "$settle"
  kill -0 "$display" 2>/dev/null || { echo "the display stopped; see $logs/display.out" >&2; exit 1; }
}
# Samples every 10 s until the points stay the same for 30 s (or the given seconds passed).
watch_until_still() {
  local label=$1 limit=$2 last=-1 still=0 now
  for ((t = 0; t < limit; t += 10)); do
    wait_quiet 10
    now=$(sample "$display")
    print_sample "$label +$((t + 10))s" $now
    if [ "${now%% *}" = "$last" ]; then still=$((still + 10)); else still=0; fi
    last=${now%% *}
    [ "$still" -lt 30 ] || break
  done
}

echo "display memory a point: $units units, one record a second for $seconds s; data folder $data, X display $DISPLAY"
echo "== live"
start_display
before=$(sample "$display")
print_sample "before" $before
"$bin/wandorel_unitsim" --port-base "$port_base" --unit-count "$units" --first-id "${first_id#0x}" --packets 0 \
  --duration "$seconds" --interval-ms 1000 --records 1 --record-seconds 1 --ack-timeout-ms 2000 \
  >>"$logs/unitsim.out" 2>&1 &
simulator=$!
pids+=("$simulator")
for ((t = 10; t <= seconds; t += 10)); do
  wait_quiet 10
  print_sample "live +${t}s" $(sample "$display")
done
wait "$simulator" 2>/dev/null || true
watch_until_still "after" 120
live_after=$(sample "$display")
live_before=$before
stored=$(find "$data/wandorel/Data" -type f -path '*/Data/0*' -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s / 14 }')
echo "records on file: $stored"
kill "$display"; wait "$display" 2>/dev/null || true

echo "== history"
mv "$data/wandorel/Data" "$data/wandorel/Data.held"
mkdir -p "$data/wandorel/Data"
start_display
before=$(sample "$display")
print_sample "before" $before
rmdir "$data/wandorel/Data" && mv "$data/wandorel/Data.held" "$data/wandorel/Data"
window=$(window_of "$display")
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" r
watch_until_still "history" 300
history_after=$(sample "$display")

echo "== bytes a point"
per_point live "$live_before" "$live_after"
per_point history "$before" "$history_after"
