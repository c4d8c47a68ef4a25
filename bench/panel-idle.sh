#!/usr/bin/env bash
# Idle cost of the icon in a panel against the icon on the desktop, in one run: horlogix
# with Panel=Yes, a private session bus and a panel of our own (bench/peers/panel_watcher.cpp:
# the watcher, and a host that reads the pixmap again at each NewIcon, as KDE's does),
# and horlogix with its desktop icon, each alone on a private Xvfb + openbox with an
# active xterm, for a warm-up and a measured window per round; medians over the rounds.
#   bench/panel-idle.sh [--window SECONDS] [--rounds N] [--warmup SECONDS]
# Defaults: 30 s windows, 3 rounds, 5 s warm-up.
#
# Per minute: the program's CPU (all threads, schedstat) and wake-ups (voluntary context
# switches); for the panel, the signals it sent on the bus, the most in any one second,
# the seconds with any, and NewIcon signals after which the pixmap was the same as
# before (a signal in a second whose figures did not change).
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
window=30 rounds=3 warmup=5
while [ $# -gt 0 ]; do
  case $1 in
    --window) window=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    *) echo "usage: bench/panel-idle.sh [--window SECONDS] [--rounds N] [--warmup SECONDS]" >&2; exit 2 ;;
  esac
done

"$top/tools/setup-deps.sh"
BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
out=$build_dir/panel-idle
mkdir -p "$out"
src=$top/bench/peers/panel_watcher.cpp watcher=$out/panel-watcher
if [ ! -x "$watcher" ] || [ "$src" -nt "$watcher" ]; then g++ -O2 -Wall -Wextra -o "$watcher" "$src" -lsystemd; fi

. "$top/bench/private_desktop.sh"

mkdir -m 700 "$work/runtime" "$work/desktop" "$work/panel"
printf '[Icon]\nPanel=Yes\n' >"$work/panel/horlogix.ini"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
start_private_desktop
dbus-daemon --session --nofork --nopidfile --print-address=1 >"$work/bus" 2>/dev/null &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
"$watcher" "$out/bus.tsv" &
watcher_pid=$!
pids+=("$watcher_pid")
: >"$out/bus.tsv"

xterm -T notes.txt -e sleep 1000000 >/dev/null 2>&1 &
pids+=("$!")
terminal=$(xdotool search --sync --name '^notes\.txt$' | head -1)
for _ in $(seq 100); do xprop -id "$terminal" WM_STATE 2>/dev/null | grep -q Normal && break; sleep 0.05; done
xdotool windowactivate --sync "$terminal" >/dev/null 2>&1 || true

cpu_ns() {
  local total=0 run _ t
  for t in /proc/"$1"/task/*/schedstat; do read -r run _ <"$t" 2>/dev/null && total=$((total + run)); done
  echo "$total"
}
wakeups() { awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }' /proc/"$1"/task/*/status 2>/dev/null; }
now_ns() { date +%s%N; }

printf 'round\tprogram\tcpu_ms\twakeups\n' >"$out/rounds.tsv"
for round in $(seq "$rounds"); do
  for mode in desktop panel; do
    XDG_CONFIG_HOME=$work/$mode "$build_dir/horlogix" >/dev/null 2>"$work/$mode.err" &
    pid=$!
    pids+=("$pid")
    sleep "$warmup"
    kill -USR1 "$watcher_pid"
    t0=$(now_ns) c0=$(cpu_ns "$pid") s0=$(wakeups "$pid")
    sleep "$window"
    t1=$(now_ns) c1=$(cpu_ns "$pid") s1=$(wakeups "$pid")
    [ "$mode" = panel ] && kill -USR2 "$watcher_pid"
    if alive "$pid"; then
      awk -v r="$round" -v n="$mode" -v t="$((t1 - t0))" -v c="$((c1 - c0))" -v s="$((s1 - s0))" 'BEGIN {
        m = 60e9 / t
        printf "%s\t%s\t%.2f\t%.1f\n", r, n, c * m / 1e6, s * m
      }' >>"$out/rounds.tsv"
    else
      echo "bench/panel-idle.sh: the $mode run ended early:" >&2
      cat "$work/$mode.err" >&2
      exit 1
    fi
    stop "$pid"
    echo "round $round: $mode done" >&2
  done
done
sleep 0.3  # the watcher's last counts
if [ -s "$work/panel.err" ]; then
  echo "bench/panel-idle.sh: the panel run said:" >&2
  cat "$work/panel.err" >&2
fi

awk -F'\t' -v w="$window" '
  FNR == 1 && file == 0 { file = 1; next }
  FNR == 1 && file == 1 { file = 2 }
  file == 1 { values[$2, 3] = values[$2, 3] " " $3; values[$2, 4] = values[$2, 4] " " $4; next }
  file == 2 { sig = sig " " $1 * 60 / w; most = ($2 > most ? $2 : most); busy = busy " " $3 * 60 / w;
              same += $4; reads = reads " " $5 * 60 / w; next }
  function median(list,   n, a, i, j, tmp) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { tmp = a[j]; a[j] = a[j - 1]; a[j - 1] = tmp }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    d = median(values["desktop", 3])
    print "| icon | CPU ms/min | × desktop icon | wake-ups/min |"
    print "|---|---:|---:|---:|"
    printf "| on the desktop | %.2f | 1.00 | %.1f |\n", d, median(values["desktop", 4])
    printf "| in the panel (StatusNotifierItem) | %.2f | %.2f | %.1f |\n", median(values["panel", 3]),
      median(values["panel", 3]) / d, median(values["panel", 4])
    print ""
    printf "Bus, in the panel: %.1f signals/min (median), at most %d in one second, in %.1f seconds a minute;\n",
      median(sig), most, median(busy)
    printf "NewIcon with the same pixmap as before: %d; the host read the pixmap %.1f times a minute.\n",
      same, median(reads)
  }' "$out/rounds.tsv" "$out/bus.tsv" >"$out/table.md"
cat "$out/table.md"
