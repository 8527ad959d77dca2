# Shell helpers that read a running display from outside: its window, the points its caption
# shows and the CPU time of its process tree. Sourced after processes.sh, under an X display.

# A process's descendants (its web engine processes).
descendants() { tree "$1" | tr ' ' '\n' | grep -vx "$1" | tr '\n' ' '; }
# The display's main window: the one whose title is the caption.
window_of() {
  local window
  for window in $(xdotool search --pid "$1" 2>/dev/null); do
    case $(xdotool getwindowname "$window" 2>/dev/null) in *" Data Points") echo "$window"; return ;; esac
  done
}
# The points the display's caption shows ("Wandorel 00:00:01  1234 Data Points"), 0 before any.
points_of() {
  local window
  window=$(window_of "$1")
  [ -n "$window" ] || { sleep 1; window=$(window_of "$1"); }
  [ -n "$window" ] || { echo 0; return; }
  xdotool getwindowname "$window" | sed -n 's/.* \([0-9][0-9]*\) Data Points$/\1/p' | grep . || echo 0
}
# utime+stime in clock ticks of the live processes given, plus what their reaped children left behind.
cpu_ticks() {
  local sum=0 fields
  for pid in "$@"; do
    fields=$(sed -E 's/^.*\) //' "/proc/$pid/stat" 2>/dev/null) || continue
    set -- $fields
    sum=$((sum + ${12} + ${13} + ${14} + ${15}))
  done
  echo $sum
}
