#!/bin/sh
# Runs the whole system on this machine: relay service, web site, data server and a unit
# simulator with three units and the display's nine demo units, all on loopback, with every
# file under one data folder.
#   tools/run_local.sh [build dir] [data folder]     (defaults: ./build and ./run-data)
# A new data folder takes its ports from WANDOREL_RELAY_PORT (2435), WANDOREL_SITE_PORT (18780)
# and WANDOREL_PORT_BASE (18801); a folder made before keeps those of its Registry.txt. Ctrl-C
# stops everything this script started.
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
export QT_QPA_PLATFORM=offscreen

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
# The demo units: the server lists them (disabled, after the run's own units), so it reports
# them to the relay and files their simulated tracks, which it serves to a display in demo mode.
demo_units="000000000001 000000000002 000000000003 000000000004 000000000005 000000000006 000000000007 000000000008 000000000009"
if [ ! -f "$registry" ]; then
  list=""
  n=1
  for id in $units; do list="${list}X${id}Van $n~"; n=$((n + 1)); done
  n=1
  for id in $demo_units; do list="${list}-${id}Demo $n~"; n=$((n + 1)); done
  printf '"wandorel browser~Startup~%s","%s"\r\n' \
    "PortBase" "$port_base" \
    "Relay Port" "$relay_port" \
    "Web Site" "127.0.0.1:$site_port" \
    "Mobile Units" "$list" \
    "Email/Text Address" "fleet@localhost" \
    "ReportFresh" "True" >"$registry"
fi
if [ ! -f "$data/wandorel/ZoneMenus.txt" ]; then
  # One alert zone around the simulated tracks.
  printf '"Alerted"\r\n1,1,"","Depot area","1111111","0000","2359"\r\n1,45.3,-122.9\r\n1,45.8,-122.9\r\n1,45.8,-122.4\r\n0,45.3,-122.4\r\n' \
    >"$data/wandorel/ZoneMenus.txt"
fi

pids=""
stop() {
  trap - INT TERM EXIT
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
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
sleep 1

ids=$(echo $units $demo_units | tr ' ' ',')
# The last hour as history (ending half a minute ago), then live reports as real units send
# them: every 30 seconds a packet with the six points of the past half minute.
utc() { date -u -d "@$(($(date +%s) - $1))" +%Y-%m-%dT%H:%M:%S; }
# A server slow to start under load is given time; a history with gaps still leaves a run.
"$bin/wandorel_unitsim" --port-base "$port_base" --units "$ids" --packets 20 --partial-every 4 --record-seconds 5 \
  --start "$(utc 3630)" --ack-timeout-ms 1000 --max-sends 20 ||
  echo "Some history packets were not acknowledged; see $logs/server.out" >&2
cat <<INFO

The system runs on loopback: relay 127.0.0.2:$relay_port, web site http://127.0.0.1:$site_port/, data server
PortBase $port_base (display port $((port_base - 1)), reset port $((port_base - 2))). Data lands under $data/wandorel:
  Data/<unit ID>/            hour files          Data/Log_<unit ID>/Log   packet maps
  LogFiles/LogFile.txt       the server's log     Outbox.mbox              mails the site accepted
Units keep reporting every 30 seconds; Ctrl-C stops everything.
INFO
"$bin/wandorel_unitsim" --port-base "$port_base" --units "$ids" --packets 0 --duration 86400 --interval-ms 30000 --records 6 \
  --record-seconds 5 --partial-every 6 --partial-records 3 --first-packet 20 --start "$(utc 30)" >/dev/null &
pids="$pids $!"
wait
