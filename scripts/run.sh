#!/usr/bin/env bash
# Installs what is needed, builds, and runs the system on one machine with a local data folder
# (./run-data unless WANDOREL_COMMON_APPDATA names another): relay service, web site, data
# server and simulated units. Ctrl-C stops everything.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The log viewer reads the packet maps once the units have reported for a few seconds.
  (sleep 8 && WANDOREL_COMMON_APPDATA="${WANDOREL_COMMON_APPDATA:-$PWD/run-data}" build/bin/wandorel_loggraphic) &
fi
exec tools/run_local.sh build "${WANDOREL_COMMON_APPDATA:-$PWD/run-data}"
