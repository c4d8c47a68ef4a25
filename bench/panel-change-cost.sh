#!/usr/bin/env bash
# Instructions the program spends on one change of the icon in a panel, under callgrind:
# horlogix with Panel=Yes on a private Xvfb + openbox and a private session bus, with the
# benchmark's panel (bench/peers/panel_watcher.cpp, which reads the pixmap again after
# each NewIcon). Over a window of real time the figures change as the machine's free
# memory moves; the cost of a change is the inclusive cost of making the new picture and
# sending NewIcon, plus the panel's read being answered, divided by the changes.
#   bench/panel-change-cost.sh [--window SECONDS]     (default 40)
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
window=40
while [ $# -gt 0 ]; do
  case $1 in
    --window) window=$2; shift 2 ;;
    *) echo "usage: bench/panel-change-cost.sh [--window SECONDS]" >&2; exit 2 ;;
  esac
done
"$top/tools/setup-deps.sh" valgrind
BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
out=$build_dir/panel-change-cost
mkdir -p "$out"
src=$top/bench/peers/panel_watcher.cpp watcher=$out/panel-watcher
if [ ! -x "$watcher" ] || [ "$src" -nt "$watcher" ]; then g++ -O2 -Wall -Wextra -o "$watcher" "$src" -lsystemd; fi

. "$top/bench/private_desktop.sh"
mkdir -m 700 "$work/runtime" "$work/panel"
printf '[Icon]\nPanel=Yes\n' >"$work/panel/horlogix.ini"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
start_private_desktop
dbus-daemon --session --nofork --nopidfile --print-address=1 >"$work/bus" 2>/dev/null &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
"$watcher" "$work/bus.tsv" &
watcher_pid=$!
pids+=("$watcher_pid")

XDG_CONFIG_HOME=$work/panel valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
  "$build_dir/horlogix" >/dev/null 2>"$work/valgrind.err" &
pid=$!
pids+=("$pid")
sleep 5  # start-up under callgrind
kill -USR1 "$watcher_pid"
callgrind_control -z "$pid" >/dev/null 2>&1
sleep "$window"
callgrind_control -d "$pid" >/dev/null 2>&1
kill -USR2 "$watcher_pid"
sleep 0.5
stop "$pid"
dump=$(ls -t "$out"/callgrind.out.* 2>/dev/null | head -n1)
[ -n "$dump" ] || { echo "bench/panel-change-cost.sh: callgrind wrote no dump:" >&2; cat "$work/valgrind.err" >&2; exit 1; }
changes=$(awk -F'\t' '{ n = $1 } END { print n + 0 }' "$work/bus.tsv")
callgrind_annotate --inclusive=yes --threshold=100 "$dump" >"$out/annotate.txt"
cost() { awk -v f="$1" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$out/annotate.txt"; }
total=$(awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }' "$out/annotate.txt")
make=$(cost "::setIcon(")
answer=$(cost "X11Backend::panelProcess()")
present=$(cost "X11Backend::panelTakesPresent(")
awk -v w="$window" -v n="$changes" -v t="$total" -v m="${make:-0}" -v a="${answer:-0}" -v p="${present:-0}" 'BEGIN {
  printf "%d changes in %d s; the program ran %.0f instructions a second\n", n, w, t / w
  if (n == 0) { print "no change of the figures: nothing to divide"; exit }
  printf "per change: %.0f instructions (new picture and NewIcon %.0f, the panel'"'"'s read answered %.0f)\n", (m + a) / n, m / n, a / n
  printf "the icon handed to the panel at each tick, changed or not: %.0f instructions a second\n", p / w
}'
mv "$dump" "$out/last.callgrind"
