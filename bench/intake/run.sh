#!/bin/sh
# Builds the data server and the intake benchmark, then runs it: ./run.sh [build dir] [bench options]
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
[ $# -gt 0 ] && shift
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target wandorel_bench_intake
cmake --build "$build" --target wandorel_server || echo "wandorel_server not built: echo part only"
exec "$build/bin/wandorel_bench_intake" "$@"
