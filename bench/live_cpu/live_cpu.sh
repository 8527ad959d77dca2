#!/usr/bin/env bash
# CPU a live point costs the display (its own process and its web engine processes) against the
# points it already holds. The real relay, site, data server and unit simulator on loopback; the
# real display with its map page under Xvfb, as it starts by default ("Load Data Since 3 AM",
# "Auto Fit", timeline shown).
#   1. The units' history (--points in all, one record a second each) goes to the data server.
#   2. The display starts and loads it; the run waits until its caption stops growing.
#   3. Every unit reports one record every --interval-ms; after --warmup seconds the CPU time of
#      the display's process tree is read, and again every --sample seconds for --seconds.
# It prints, for each sample and for the whole window, the points held, the live points that
# arrived and the CPU seconds per 1,000 live points: display process, web engine processes, both.
# The local time zone is set so that 3 AM lies far enough back to hold the history.
#   bench/live_cpu/live_cpu.sh [options]
#     --build DIR        build folder (build/ of this tree)
#     --data DIR         data folder (a new /tmp/live-cpu-XXXXXX)
#     --points N         points held before the live reports (20000)
#     --units N          simulated units (250)
#     --interval-ms N    time between two reports of a unit (1000)
#     --seconds N        measured seconds of live reports (120)
#     --warmup N         live seconds before the measuring starts (20)
#     --sample N         seconds between two printed samples (30)
#     --relay-port N     relay service port (23635)
#     --port-base N      data server's PortBase (23701; the units take the ports above it)
#     --site-port N      web site port (23680)
#     --settle N         seconds a display gets to start and load its map page (40)
#     --x-display N      Xvfb's display number (the first free one from 150)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
data=""
points=20000
units=250
interval_ms=1000
seconds=120
warmup=20
sample_seconds=30
relay_port=23635
port_base=23701
site_port=23680
settle=40
x_display=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --points) points=$2; shift 2 ;;
    --units) units=$2; shift 2 ;;
    --interval-ms) interval_ms=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --sample) sample_seconds=$2; shift 2 ;;
    --relay-port) relay_port=$2; shift 2 ;;
    --port-base) port_base=$2; shift 2 ;;
    --site-port) site_port=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --x-display) x_display=$2; shift 2 ;;
    *) echo "unknown option $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
source "$root/bench/common/processes.sh"
source "$root/bench/common/display_probe.sh"
source "$root/bench/common/local_fleet.sh"
prepare_fleet live-cpu
first_id=0x000000000101
ticks_per_second=$(getconf CLK_TCK)

# A fixed offset that puts the local clock near noon: "since 3 AM" then covers hours of history,
# and midnight is far from the run.
utc_hour=$((10#$(date -u +%H)))
offset=$(((12 - utc_hour + 24) % 24))
[ "$offset" -le 14 ] || offset=$((offset - 24))
if [ "$offset" -ge 0 ]; then export TZ=Etc/GMT-$offset; else export TZ=Etc/GMT+$((-offset)); fi
per_unit=$(((points + units - 1) / units))
packets=$(((per_unit + 35) / 36))
[ $((packets * 36)) -lt 32000 ] || { echo "--points $points is more history than 3 AM leaves room for" >&2; exit 2; }

wait_quiet() { sleep "$1" & wait $!; }
seconds_of() { awk -v t="$1" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }'; }
per_thousand() { awk -v t="$1" -v n="$2" -v hz="$ticks_per_second" 'BEGIN { printf "%.3f", (n > 0 ? t / hz * 1000 / n : 0) }'; }
# "<points> <display ticks> <web engine ticks>"
sample() {
  echo "$(points_of "$display") $(cpu_ticks "$display") $(cpu_ticks $(descendants "$display"))"
}
report() {
  local label=$1 p0 d0 e0 p1 d1 e1
  read -r p0 d0 e0 <<<"$2"
  read -r p1 d1 e1 <<<"$3"
  local live=$((p1 - p0))
  printf '%-10s held %7d -> %7d  live %6d  CPU s per 1,000 live points: display %6s  web engine %6s  both %6s\n' \
    "$label" "$p0" "$p1" "$live" "$(per_thousand $((d1 - d0)) $live)" "$(per_thousand $((e1 - e0)) $live)" \
    "$(per_thousand $((d1 + e1 - d0 - e0)) $live)"
}

write_fleet_settings
export QT_QPA_PLATFORM=offscreen
start_fleet_servers

echo "live CPU a point: $points points held by $units units, a report a unit every $interval_ms ms for $seconds s;" \
  "TZ $TZ, data folder $data"
history_start=$(date -u -d "@$(($(date +%s) - packets * 36 - 60))" +%Y-%m-%dT%H:%M:%S)
"$bin/wandorel_unitsim" --port-base "$port_base" --unit-count "$units" --first-id "${first_id#0x}" --packets "$packets" \
  --records 36 --record-seconds 1 --start "$history_start" --ack-timeout-ms 2000 >>"$logs/unitsim.out" 2>&1

start_fleet_desktop

QT_QPA_PLATFORM=xcb "$bin/wandorel" >>"$logs/display.out" 2>&1 &
display=$!
pids+=("$display")
wait_quiet "$settle"
last=-1
for ((t = 0; t < 600; t += 5)); do
  kill -0 "$display" 2>/dev/null || { echo "the display stopped; see $logs/display.out" >&2; exit 1; }
  now=$(points_of "$display")
  [ "$now" != "$last" ] || [ "$now" -eq 0 ] || break
  last=$now
  wait_quiet 5
done
echo "history loaded: $last points"

"$bin/wandorel_unitsim" --port-base "$port_base" --unit-count "$units" --first-id "${first_id#0x}" --packets 0 \
  --duration $((warmup + seconds + 10)) --interval-ms "$interval_ms" --records 1 --record-seconds 1 \
  --first-packet "$packets" --ack-timeout-ms 2000 >>"$logs/unitsim.out" 2>&1 &
pids+=($!)
wait_quiet "$warmup"
first=$(sample)
previous=$first
for ((t = sample_seconds; t <= seconds; t += sample_seconds)); do
  wait_quiet "$sample_seconds"
  now=$(sample)
  report "+${t}s" "$previous" "$now"
  previous=$now
done
report "whole" "$first" "$previous"
