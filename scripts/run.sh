#!/usr/bin/env bash
# Installs what is needed, builds, and runs the system on one machine with a local data folder
# (./run-data unless WANDOREL_COMMON_APPDATA names another): relay service, web site, data
# server and simulated units. Ctrl-C stops everything.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
data="${WANDOREL_COMMON_APPDATA:-$PWD/run-data}"
# The web engine (the display's map, the data server's base page) refuses to run as root inside
# its sandbox.
[ "$(id -u)" != 0 ] || export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The log viewer reads the packet maps once the units have reported for a few seconds.
  (sleep 8 && WANDOREL_COMMON_APPDATA="$data" build/bin/wandorel_loggraphic) &
  # The display, on the run's own unit list rather than its demo units. It leads a process group
  # of its own (setsid, which forks no further here), in which the copies its Demo Mode switch
  # starts stay: the run's stop ends that group (WANDOREL_RUN_GROUPS, see run_local.sh).
  (
    sleep 6
    registry="$data/wandorel/Registry.txt"
    grep -q 'Startup~Demo Mode"' "$registry" 2>/dev/null ||
      printf '"wandorel browser~Startup~Demo Mode","False"\r\n' >>"$registry"
    WANDOREL_COMMON_APPDATA="$data" exec setsid build/bin/wandorel
  ) &
  export WANDOREL_RUN_GROUPS="${WANDOREL_RUN_GROUPS:-} $!"
fi
exec tools/run_local.sh build "$data"
