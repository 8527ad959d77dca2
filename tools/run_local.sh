#!/bin/sh
# Runs the whole system on this machine: relay service, web site, data server and a unit
# simulator with three units, all on loopback, with every file under one data folder. Beside
# them a second data server, with a data folder of its own (demo-server/ in the data folder),
# files the simulated tracks of the display's nine demo units, so demo mode finds them while the
# run's own server and unit list hold only the run's units.
#   tools/run_local.sh [build dir] [data folder]     (defaults: ./build and ./run-data)
# A new data folder takes its ports from WANDOREL_RELAY_PORT (2435), WANDOREL_SITE_PORT (18780)
# and WANDOREL_PORT_BASE (18801); a folder made before keeps those of its Registry.txt. Ctrl-C
# stops everything this script started, and the process groups listed in WANDOREL_RUN_GROUPS
# (programs a caller started for the run, such as scripts/run.sh's display).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
data=${2:-${WANDOREL_COMMON_APPDATA:-$PWD/run-data}}
bin=$build/bin
for program in wandorel_relay wandorel_site wandorel_server wandorel_unitsim; do
  [ -x "$bin/$program" ] || { echo "$bin/$program is not built" >&2; exit 1; }
done
mkdir -p "$data/wandorel"
data=$(cd "$data" && pwd)
export WANDOREL_COMMON_APPDATA="$data"
# The data server shows its window where a desktop exists; the other programs have none.
registry="$data/wandorel/Registry.txt"
# A setting of the data folder's Registry.txt, empty when it has none.
setting() { sed -n "s/^\"wandorel browser~Startup~$1\",\"\([^\"]*\)\".*/\1/p" "$registry" | tail -n 1; }
if [ -f "$registry" ]; then
  # A data folder keeps the ports it was made with: the relay and the site listen where its
  # data server looks for them.
  relay_port=$(setting "Relay Port")
  relay_port=${relay_port:-2435}
  site=$(setting "Web Site")
  case $site in *:*) site_port=${site##*:} ;; *) site_port=18780 ;; esac
  port_base=$(setting PortBase)
  port_base=${port_base:-18801}
else
  relay_port=${WANDOREL_RELAY_PORT:-2435}
  site_port=${WANDOREL_SITE_PORT:-18780}
  port_base=${WANDOREL_PORT_BASE:-18801}
fi
units="000000A00001 000000A00002 000000A00003"
# The run's own server listens on 127.0.0.1, the demo units' server on 127.0.0.3, both on the
# same ports: a display connects to the address the relay gives for its first unit and to its
# own PortBase, in demo mode as in normal mode.
own_address=127.0.0.1
demo_address=127.0.0.3
demo_units="000000000001 000000000002 000000000003 000000000004 000000000005 000000000006 000000000007 000000000008 000000000009"
# One settings line of Registry.txt per name and value pair.
registry_lines() { printf '"wandorel browser~Startup~%s","%s"\r\n' "$@"; }
# The settings that tie a data server listening on $1 to the run's relay, site and ports.
server_lines() {
  registry_lines "PortBase" "$port_base" "Relay Port" "$relay_port" "Web Site" "127.0.0.1:$site_port" "Listen Address" "$1"
}
if [ ! -f "$registry" ]; then
  list=""
  n=1
  for id in $units; do list="${list}X${id}Van $n~"; n=$((n + 1)); done
  {
    server_lines "$own_address"
    registry_lines "Mobile Units" "$list" "Email/Text Address" "fleet@localhost" "ReportFresh" "True"
  } >"$registry"
else
  # A folder made when the run's own server also played the demo units: they leave its unit
  # list, and its server moves off the demo server's address.
  perl -i -pe 'if (/^"wandorel browser~Startup~Mobile Units","/) { s/(?<=[",~])[X-]00000000000[1-9][^~"]*~//g }' "$registry"
  grep -q '^"wandorel browser~Startup~Listen Address"' "$registry" || registry_lines "Listen Address" "$own_address" >>"$registry"
fi
demo_common="$data/demo-server"
mkdir -p "$demo_common/wandorel"
list=""
n=1
for id in $demo_units; do list="${list}X${id}Demo $n~"; n=$((n + 1)); done
# Written anew at every run: the demo server follows the run's ports.
{
  server_lines "$demo_address"
  registry_lines "Mobile Units" "$list"
} >"$demo_common/wandorel/Registry.txt"
if [ ! -f "$data/wandorel/ZoneMenus.txt" ]; then
  # One alert zone around the simulated tracks.
  printf '"Alerted"\r\n1,1,"","Depot area","SMTWTFS","0000","2359"\r\n1,45.3,-122.9\r\n1,45.8,-122.9\r\n1,45.8,-122.4\r\n0,45.3,-122.4\r\n' \
    >"$data/wandorel/ZoneMenus.txt"
fi

pids=""
stop() {
  trap - INT TERM EXIT
  # Every child is asked, also one forked just as the signal came and not yet in $pids; and asked
  # twice, since a simulator whose shell was forked in that moment may lose the first request.
  for round in 1 2; do
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for group in ${WANDOREL_RUN_GROUPS:-}; do kill -TERM "-$group" 2>/dev/null || true; done
    pkill -TERM -P $$ 2>/dev/null || true
    [ "$round" = 2 ] || sleep 0.5
  done
  wait 2>/dev/null || true
  # A group's members need not be our children (a display's successor): wait for them apart.
  for group in ${WANDOREL_RUN_GROUPS:-}; do
    n=0
    while kill -0 "-$group" 2>/dev/null && [ $n -lt 100 ]; do
      sleep 0.2
      n=$((n + 1))
    done
  done
}
trap stop EXIT
# Ctrl-C during the history ends the script too, before the live simulator starts.
trap 'exit 130' INT TERM

logs="$data/wandorel/LogFiles"
mkdir -p "$logs"
"$bin/wandorel_relay" --listen "127.0.0.2:$relay_port" 2>>"$logs/relay.log" &
pids="$pids $!"
"$bin/wandorel_site" --listen "127.0.0.1:$site_port" --outbox "$data/wandorel/Outbox.mbox" 2>>"$logs/site.log" &
pids="$pids $!"
sleep 0.3
"$bin/wandorel_server" >>"$logs/server.out" 2>&1 &
pids="$pids $!"
# The demo units' server stands in for a service elsewhere: no window of its own.
WANDOREL_COMMON_APPDATA="$demo_common" QT_QPA_PLATFORM=offscreen "$bin/wandorel_server" >>"$logs/demo-server.out" 2>&1 &
pids="$pids $!"
sleep 1

# The simulator plays the units of the folder's own list: a folder made before may hold others.
ids=$(setting "Mobile Units" | tr '~' '\n' | cut -c2-13 | grep -E '^[0-9A-Fa-f]{12}$' | paste -sd, -)
demo_ids=$(echo $demo_units | tr ' ' ',')
# The last hour as history (ending half a minute ago), then live reports as real units send
# them: every 30 seconds a packet with the six points of the past half minute.
utc() { date -u -d "@$(($(date +%s) - $1))" +%Y-%m-%dT%H:%M:%S; }
# A server slow to start under load is given time; a history with gaps still leaves a run.
# A folder that holds records of the last hour (a run stopped and started again) gets no second
# history: its tracks would fall between the first one's, second by second, and the map would
# zigzag between two places of each track.
history() {
  if [ -n "$(find "$4" -path '*/Data/*' -type f -name '[0-9]*-*_*' -newermt "@$(($(date +%s) - 3630))" 2>/dev/null | head -n 1)" ]; then
    echo "$4 holds records of the last hour: no history played to $1" >&2
    return 0
  fi
  "$bin/wandorel_unitsim" --server "$1" --port-base "$port_base" --units "$2" --packets 20 --partial-every 4 \
    --record-seconds 5 --start "$(utc 3630)" --ack-timeout-ms 1000 --max-sends 20 ||
    echo "Some history packets were not acknowledged; see $logs/$3" >&2
}
history "$demo_address" "$demo_ids" demo-server.out "$demo_common/wandorel/Data" &
demo_history=$!
pids="$pids $demo_history"
history "$own_address" "$ids" server.out "$data/wandorel/Data"
wait "$demo_history" || true
cat <<INFO

The system runs on loopback: relay 127.0.0.2:$relay_port, web site http://127.0.0.1:$site_port/, data server
$own_address, PortBase $port_base (display port $((port_base - 1)), reset port $((port_base - 2))). Data lands under $data/wandorel:
  Data/<unit ID>/            hour files          Data/Log_<unit ID>/Log   packet maps
  LogFiles/LogFile.txt       the server's log     Outbox.mbox              mails the site accepted
The demo units' data server listens on $demo_address with the same ports; its data is under $demo_common/wandorel.
Units keep reporting every 30 seconds; Ctrl-C stops everything.
INFO
# exec: the background job is the simulator itself, so stopping the run ends it (a subshell
# left between would be ended alone, and the simulator, deaf to Ctrl-C in the background, kept on).
live() {
  exec "$bin/wandorel_unitsim" --server "$1" --port-base "$port_base" --units "$2" --packets 0 --duration 86400 \
    --interval-ms 30000 --records 6 --record-seconds 5 --partial-every 6 --partial-records 3 --first-packet 20 \
    --start "$(utc 30)" >/dev/null
}
live "$own_address" "$ids" &
pids="$pids $!"
live "$demo_address" "$demo_ids" &
pids="$pids $!"
wait
