# Shell helpers that start a fleet's whole local system for a benchmark of the real display:
# the display's settings, the relay, site and data server, and an X server. Sourced after
# processes.sh; they read bin, data, logs, units, first_id, relay_port, port_base, site_port and
# x_display, and add what they start to pids.

# Registry.txt of a display that follows the units and loads "Since 3 AM" on start.
write_fleet_settings() {
  local list="" k
  for ((k = 0; k < units; k++)); do list="${list}X$(printf '%012X' $((first_id + k)))Unit $((k + 1))~"; done
  printf '"wandorel browser~Startup~%s","%s"\r\n' \
    "PortBase" "$port_base" "Relay Port" "$relay_port" "Web Site" "127.0.0.1:$site_port" "Listen Address" "127.0.0.1" \
    "Mobile Units" "$list" "Demo Mode" "False" "LoadOnStartup" "Load Data Since 3 AM" \
    "WindowPos_L" 0 "WindowPos_T" 0 "WindowPos_W" 1400 "WindowPos_H" 900 "WindowState" 0 \
    >"$data/wandorel/Registry.txt"
}

# The relay, the site and the data server, headless.
start_fleet_servers() {
  QT_QPA_PLATFORM=offscreen "$bin/wandorel_relay" --listen "127.0.0.2:$relay_port" 2>>"$logs/relay.log" &
  pids+=($!)
  QT_QPA_PLATFORM=offscreen "$bin/wandorel_site" --listen "127.0.0.1:$site_port" \
    --outbox "$data/wandorel/Outbox.mbox" 2>>"$logs/site.log" &
  pids+=($!)
  sleep 0.3
  # A data server that could not bind its ports at once (seen on a busy machine) gets two more tries.
  local try server
  for try in 1 2 3; do
    QT_QPA_PLATFORM=offscreen "$bin/wandorel_server" >>"$logs/server.out" 2>&1 &
    server=$!
    sleep 3
    kill -0 "$server" 2>/dev/null && break
    [ "$try" -lt 3 ] || { echo "the data server stopped; see $logs/server.out" >&2; exit 1; }
  done
  pids+=("$server")
}

# Xvfb (the first free display from 150 unless x_display is set) with a window manager; exports DISPLAY.
start_fleet_desktop() {
  if [ -z "$x_display" ]; then
    x_display=150
    while [ -e "/tmp/.X11-unix/X$x_display" ] || [ -e "/tmp/.X$x_display-lock" ]; do x_display=$((x_display + 1)); done
  fi
  Xvfb ":$x_display" -screen 0 1600x1000x24 -nolisten tcp 2>>"$logs/xvfb.log" &
  pids+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$x_display" ] && break; sleep 0.1; done
  export DISPLAY=:$x_display
  openbox >/dev/null 2>&1 &
  pids+=($!)
}

# Checks the programs in build/bin and the tools, then makes the data folder (a new
# /tmp/<name>-XXXXXX unless data is set) and points every program's folders into it. Sets bin and logs.
prepare_fleet() {
  build=$(cd "$build" && pwd)
  bin=$build/bin
  local program tool
  for program in wandorel wandorel_relay wandorel_site wandorel_server wandorel_unitsim; do
    [ -x "$bin/$program" ] || { echo "$bin/$program is not built" >&2; exit 1; }
  done
  for tool in Xvfb openbox xdotool; do command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 1; }; done
  [ -n "$data" ] || data=$(mktemp -d "/tmp/$1-XXXXXX")
  mkdir -p "$data/wandorel/LogFiles" "$data/home" "$data/xdg/config" "$data/xdg/cache" "$data/xdg/data" "$data/xdg/runtime"
  chmod 700 "$data/xdg/runtime"
  export WANDOREL_COMMON_APPDATA=$data HOME=$data/home XDG_CONFIG_HOME=$data/xdg/config XDG_CACHE_HOME=$data/xdg/cache
  export XDG_DATA_HOME=$data/xdg/data XDG_RUNTIME_DIR=$data/xdg/runtime
  [ "$(id -u)" != 0 ] || export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}"
  logs=$data/wandorel/LogFiles
}
