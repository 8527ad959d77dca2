#!/usr/bin/env bash
# CPU a resting display takes: the display under Xvfb with the whole local system (relay, site,
# data server, simulated units), nothing arriving for a minute, then a packet every 30 seconds.
# The figure is the display's and its web engine processes' utime+stime from /proc, over the
# wall time of the window, in percent of one core.
#   bench/idle_display/idle_display.sh [options]
#     --build DIR        build folder (build/ of this tree)
#     --data DIR         data folder, one subfolder a size (a new /tmp/idle-XXXXXX)
#     --relay-port N     relay service port (24358)
#     --port-base N      data server's PortBase (19701)
#     --site-port N      web site port (18788)
#     --size WxH         display window and screen size; repeatable (1200x700 and 1600x1000)
#     --seconds N        length of each measured window (60)
#     --settle N         seconds the display gets to start and load its map page (25)
#     --runs N           measured windows per case and size (2)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
data=""
relay_port=24358
port_base=19701
site_port=18788
sizes=()
seconds=60
settle=25
runs=2
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --relay-port) relay_port=$2; shift 2 ;;
    --port-base) port_base=$2; shift 2 ;;
    --site-port) site_port=$2; shift 2 ;;
    --size) sizes+=("$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown option $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(1200x700 1600x1000)
build=$(cd "$build" && pwd)
bin=$build/bin
for program in wandorel wandorel_relay wandorel_site wandorel_server wandorel_unitsim; do
  [ -x "$bin/$program" ] || { echo "$bin/$program is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }
[ -n "$data" ] || data=$(mktemp -d /tmp/idle-XXXXXX)
ticks=$(getconf CLK_TCK)
units="000000A00001 000000A00002 000000A00003"
ids=$(echo $units | tr ' ' ',')

source "$root/bench/common/processes.sh"
source "$root/bench/common/display_probe.sh"
main_thread_ticks() {
  local fields
  fields=$(sed -E 's/^.*\) //' "/proc/$1/task/$1/stat" 2>/dev/null) || { echo 0; return; }
  set -- $fields
  echo $((${12} + ${13}))
}
now_ms() { date +%s%3N; }
percent() { awk -v t="$1" -v ms="$2" -v hz="$ticks" 'BEGIN { printf "%.2f", 100 * t / hz / (ms / 1000) }'; }

# One measured window over the display's process tree: "<all %> <main thread %>".
measure() {
  local display=$1 members t0 m0 w0 t1 m1 w1
  members=$(tree "$display")
  t0=$(cpu_ticks $members); m0=$(main_thread_ticks "$display"); w0=$(now_ms)
  sleep "$seconds" & wait $!  # a signal stops the run at once
  members=$(tree "$display")  # web engine helpers started during the window count too
  t1=$(cpu_ticks $members); m1=$(main_thread_ticks "$display"); w1=$(now_ms)
  echo "$(percent $((t1 - t0)) $((w1 - w0))) $(percent $((m1 - m0)) $((w1 - w0)))"
}
utc() { date -u -d "@$(($(date +%s) - $1))" +%Y-%m-%dT%H:%M:%S; }

run_size() {
  local size=$1 w=${1%x*} h=${1#*x} folder="$data/$1" display_no live xvfb_pid display result
  mkdir -p "$folder/wandorel/LogFiles"
  local list="" n=1
  for id in $units; do list="${list}X${id}Van $n~"; n=$((n + 1)); done
  printf '"wandorel browser~Startup~%s","%s"\r\n' \
    "PortBase" "$port_base" "Relay Port" "$relay_port" "Web Site" "127.0.0.1:$site_port" \
    "Mobile Units" "$list" "Demo Mode" "False" "ReportFresh" "True" \
    "WindowPos_L" 0 "WindowPos_T" 0 "WindowPos_W" "$w" "WindowPos_H" "$h" "WindowState" 0 \
    >"$folder/wandorel/Registry.txt"
  export WANDOREL_COMMON_APPDATA=$folder
  local logs=$folder/wandorel/LogFiles

  QT_QPA_PLATFORM=offscreen "$bin/wandorel_relay" --listen "127.0.0.2:$relay_port" 2>>"$logs/relay.log" &
  pids+=($!)
  QT_QPA_PLATFORM=offscreen "$bin/wandorel_site" --listen "127.0.0.1:$site_port" \
    --outbox "$folder/wandorel/Outbox.mbox" 2>>"$logs/site.log" &
  pids+=($!)
  sleep 0.3
  QT_QPA_PLATFORM=offscreen "$bin/wandorel_server" >>"$logs/server.out" 2>&1 &
  pids+=($!)
  sleep 1
  # The last hour as history, so the display has tracks to show.
  QT_QPA_PLATFORM=offscreen "$bin/wandorel_unitsim" --port-base "$port_base" --units "$ids" --packets 20 \
    --partial-every 4 --record-seconds 5 --start "$(utc 3630)" >/dev/null

  exec {fd}< <(Xvfb -displayfd 1 -screen 0 "${w}x${h}x24" -nolisten tcp 2>>"$logs/xvfb.log")
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  read -r -t 10 display_no <&$fd || { echo "Xvfb did not start" >&2; exit 1; }
  [ "$(id -u)" != 0 ] || export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}"
  DISPLAY=:$display_no QT_QPA_PLATFORM=xcb "$bin/wandorel" >>"$logs/display.out" 2>&1 &
  display=$!
  pids+=("$display")
  echo "$size: display pid $display on X display :$display_no, logs in $logs"
  sleep "$settle" & wait $!
  kill -0 "$display" 2>/dev/null || { echo "the display stopped; see $logs/display.out" >&2; exit 1; }

  for ((run = 1; run <= runs; run++)); do
    result=$(measure "$display")
    printf '%-9s  idle %ss, run %d:          %6s %% of a core (target < 1 %%), main thread %s %%\n' \
      "$size" "$seconds" "$run" ${result% *} ${result#* }
  done
  # Live reports as real units send them: every 30 seconds a packet with the past half minute.
  QT_QPA_PLATFORM=offscreen "$bin/wandorel_unitsim" --port-base "$port_base" --units "$ids" --packets 0 \
    --duration 86400 --interval-ms 30000 --records 6 --record-seconds 5 --first-packet 20 \
    --start "$(utc 30)" >/dev/null &
  live=$!
  pids+=("$live")
  for ((run = 1; run <= runs; run++)); do
    result=$(measure "$display")
    printf '%-9s  data every 30 s, run %d: %6s %% of a core (target < 3 %%), main thread %s %%\n' \
      "$size" "$run" ${result% *} ${result#* }
  done
  stop_all
  exec {fd}<&-
}

echo "display CPU at rest; data folder $data, relay $relay_port, PortBase $port_base, site $site_port"
for size in "${sizes[@]}"; do run_size "$size"; done
