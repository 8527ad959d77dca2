#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
echo "== intake: 100 units on loopback, 36 records a packet, one packet in flight each"
build/bin/wandorel_bench_intake --seconds "${BENCH_SECONDS:-5}"
echo "== beenhere: 50 units, a year of hour files each, searched by area, zone and one day"
build/bin/bench_beenhere
echo "== timeline: 10 units x 100,000 points: redraw, time cursor, strip moves, nearby points"
build/bin/bench_timeline
echo "== history: one unit, a year of hour files, served through the display link"
build/bin/bench_history 3
echo "== render: a million points in ten units drawn into overlay tiles, three renders each way"
build/bin/bench_render
echo "== display shell: start-up with 9,999 units and 99 hotspots a list, layout passes, a sizer drag"
build/bin/bench_display_shell 5
echo "== editors: the unit editor on 9999 units and the secure hotspot editor's Apply, offscreen, one core"
taskset -c 0 build/bin/bench_editors
echo "== display history: 5 units x 200,000 points through the display's whole link, one redraw, live frames, one core"
taskset -c 0 build/bin/bench_display_history
echo "== display history: 5 units x 200,000 points through the display's whole link, one redraw, live frames"
build/bin/bench_display_history
echo "== zones: 1,024 zones with 1,000,000 vertices: load, save with reload, 1,000,000 alert checks"
build/bin/bench_zones 3
echo "== idle display: CPU of the display and its web engine under Xvfb, a minute at rest, then data every 30 s"
bench/idle_display/idle_display.sh --size 1200x700
echo "== live memory: bytes a point of the real display with its web engine, 250 units live for 5 minutes, then as history"
bench/live_memory/live_memory.sh --seconds "${BENCH_LIVE_SECONDS:-300}"
echo "== live CPU: CPU of the real display and its web engine per 1,000 live points of 250 units, by points held"
for points in 20000 510000 800000; do bench/live_cpu/live_cpu.sh --points "$points"; done
