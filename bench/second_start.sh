#!/usr/bin/env bash
# Whole-process figures of the session between instances, on a private Xvfb + openbox:
#  1. a later start that ends at once (the first instance's icon visible), from exec to
#     exit, timed by farm-bench against a minimal X client that opens the display, asks
#     the server one question and exits (xprop -root _NET_SUPPORTING_WM_CHECK);
#  2. the wake-ups of an idle first instance: its context switches over a window, with
#     its session, against the same program run with no session at all (its runtime
#     directory refused), so the ratio is what the session adds.
#   bench/second_start.sh [--runs N] [--window SECONDS]
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
runs=30 window=10
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    *) echo "usage: bench/second_start.sh [--runs N] [--window SECONDS]" >&2; exit 2 ;;
  esac
done
command -v farm-bench >/dev/null || { echo "farm-bench is not on PATH" >&2; exit 1; }
BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
program=$build_dir/horlogix

. "$top/bench/private_desktop.sh"
mkdir -m 700 "$work/runtime" "$work/config" "$work/open"
chmod 777 "$work/open"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
start_private_desktop

"$program" 2>/dev/null &
first=$!
pids+=("$first")
sleep 1.5

echo "== a later start with the icon visible, exec to exit (A) vs a minimal X client (B)"
farm-bench -n "$runs" --vs 'xprop -root _NET_SUPPORTING_WM_CHECK' -- "$program"
kill -0 "$first" || { echo "the first instance ended during the runs" >&2; exit 1; }

switches() {
  awk '/ctxt_switches/ { sum += $2 } END { print sum }' /proc/"$1"/task/*/status
}
idle_rate() {
  local pid=$1 before after
  sleep 2
  before=$(switches "$pid")
  sleep "$window"
  after=$(switches "$pid")
  echo "scale=2; ($after - $before) / $window" | bc
}
echo "== an idle first instance, context switches per second over ${window} s"
with=$(idle_rate "$first")
kill "$first"; wait "$first" 2>/dev/null || true
XDG_RUNTIME_DIR=$work/open "$program" 2>/dev/null &
alone=$!
pids+=("$alone")
without=$(idle_rate "$alone")
echo "with its session: $with/s; with no session: $without/s; ratio $(echo "scale=2; $with / $without" | bc)"
