# Shell helpers of the benchmarks that run the real programs; sourced, not run.

# The processes a benchmark started; stop_all ends them, newest first.
pids=()
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap stop_all EXIT
# A signal ends the run (the EXIT trap stops what it started) rather than going on.
trap 'exit 130' INT TERM

# A process and all its descendants.
tree() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END {
      member[root] = 1
      do { grew = 0; for (p in parent) if (!(p in member) && (parent[p] in member)) { member[p] = 1; grew = 1 } } while (grew)
      for (p in member) printf "%s ", p
    }'
}
