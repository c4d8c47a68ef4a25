#!/usr/bin/env bash
# Measures horlogix against its peers on one private Xvfb + openbox desktop with an xterm
# active: xclock, xload, a minimal conky, and two floors (a loop that wakes each second
# and reads the time and /proc/meminfo; the same putting one 32x32 image a second).
# Each program runs alone for a warm-up and then a measured window, in every round; the
# table shows the medians over the rounds. Installs the peers it lacks; rerunnable.
#   bench/peers.sh [--window SECONDS] [--rounds N] [--warmup SECONDS]
# Defaults: 60 s windows, 3 rounds, 10 s warm-up. Writes build/peers/rounds.tsv (every
# measurement) and build/peers/table.md (the medians), and prints the table.
#
# Figures: CPU time per minute (all threads, from schedstat), context switches per
# minute (voluntary + involuntary, all threads), resident and proportional memory at the
# end of the window (VmRSS, smaps_rollup Pss), time from fork to a viewable window of
# the program's class (polled each millisecond), and the CPU per minute the X server and
# the window manager spent during the window.
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
window=60 rounds=3 warmup=10
while [ $# -gt 0 ]; do
  case $1 in
    --window) window=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    *) echo "usage: bench/peers.sh [--window SECONDS] [--rounds N] [--warmup SECONDS]" >&2; exit 2 ;;
  esac
done

"$top/tools/setup-deps.sh" x11-apps conky-std
BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
out=$build_dir/peers
mkdir -p "$out"
for tool in launch_until_mapped floor_clock; do
  src=$top/bench/peers/$tool.cpp bin=$out/${tool//_/-}
  if [ ! -x "$bin" ] || [ "$src" -nt "$bin" ]; then g++ -O2 -Wall -Wextra -o "$bin" "$src" -lX11; fi
done

. "$top/bench/private_desktop.sh"

mkdir -m 700 "$work/runtime" "$work/config"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
start_private_desktop
read -r terminal _ < <("$out/launch-until-mapped" XTerm 10 xterm -T notes.txt -e sleep 1000000)
pids+=("$terminal")
terminal_window=$(xdotool search --sync --class XTerm | head -1)
activate_terminal() { xdotool windowactivate --sync "$terminal_window" >/dev/null 2>&1 || true; }
activate_terminal

cat >"$work/conky.conf" <<'CONKY'
conky.config = {
  out_to_x = true, out_to_console = false, background = false,
  own_window = true, own_window_type = 'normal', own_window_class = 'Conky',
  update_interval = 1, total_run_times = 0, double_buffer = false, use_xft = false,
}
conky.text = [[${time %H:%M:%S} ${memeasyfree}]]
CONKY

# name | window class ("-" for none) | command
programs=(
  "horlogix|horlogix|$build_dir/horlogix"
  "xclock -digital -update 1|XClock|xclock -digital -update 1"
  "xload -update 1|XLoad|xload -update 1"
  "conky|Conky|conky -q -c $work/conky.conf"
  "floor: time + meminfo|-|$out/floor-clock"
  "floor: + 32x32 image|floor-image|$out/floor-clock --image"
)

cpu_ns() {  # all threads of a process, on-CPU nanoseconds
  local total=0 run _ t
  for t in /proc/"$1"/task/*/schedstat; do read -r run _ <"$t" 2>/dev/null && total=$((total + run)); done
  echo "$total"
}
switches() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }' /proc/"$1"/task/*/status 2>/dev/null
}
now_ns() { date +%s%N; }

printf 'round\tprogram\tcpu_ms_per_min\tswitches_per_min\trss_kb\tpss_kb\tstartup_ms\txserver_cpu_ms_per_min\twm_cpu_ms_per_min\n' >"$out/rounds.tsv"
for round in $(seq "$rounds"); do
  for entry in "${programs[@]}"; do
    IFS='|' read -r name class command <<<"$entry"
    read -ra argv <<<"$command"
    if [ "$class" = - ]; then
      "${argv[@]}" & pid=$! startup=-
    else
      read -r pid startup < <("$out/launch-until-mapped" "$class" 10 "${argv[@]}" || true)
    fi
    pids+=("$pid")
    activate_terminal
    sleep "$warmup"
    t0=$(now_ns) c0=$(cpu_ns "$pid") s0=$(switches "$pid") x0=$(cpu_ns "$xserver") w0=$(cpu_ns "$wm")
    sleep "$window"
    t1=$(now_ns) c1=$(cpu_ns "$pid") s1=$(switches "$pid") x1=$(cpu_ns "$xserver") w1=$(cpu_ns "$wm")
    if alive "$pid"; then
      rss=$(awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status)
      pss=$(awk '/^Pss:/ { print $2 }' /proc/"$pid"/smaps_rollup)
      awk -v r="$round" -v n="$name" -v t="$((t1 - t0))" -v c="$((c1 - c0))" -v s="$((s1 - s0))" \
          -v rss="$rss" -v pss="$pss" -v st="$startup" -v x="$((x1 - x0))" -v w="$((w1 - w0))" 'BEGIN {
        m = 60e9 / t
        printf "%s\t%s\t%.2f\t%.1f\t%d\t%d\t%s\t%.2f\t%.2f\n", r, n, c * m / 1e6, s * m, rss, pss, st, x * m / 1e6, w * m / 1e6
      }' >>"$out/rounds.tsv"
    else
      echo "bench/peers.sh: '$name' ended before its window was over; left out of round $round" >&2
    fi
    stop "$pid"
    echo "round $round: $name done" >&2
  done
done

# Medians over the rounds, and the CPU as a ratio to the image floor of the same run.
awk -F'\t' '
  NR == 1 { next }
  !($2 in seen) { seen[$2] = 1; order[++count] = $2 }
  { for (c = 3; c <= 9; c++) values[$2, c] = values[$2, c] " " $c }
  function median(list,   n, a, i, j, tmp) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) if (a[i] == "-") return "-"
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { tmp = a[j]; a[j] = a[j - 1]; a[j - 1] = tmp }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    floor = median(values["floor: + 32x32 image", 3])
    print "| program | CPU ms/min | CPU × image floor | context switches/min | RSS MB | PSS MB | start-up to mapped window ms | X server CPU ms/min | window manager CPU ms/min |"
    print "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i <= count; i++) {
      p = order[i]; cpu = median(values[p, 3])
      printf "| %s | %.1f | %s | %.0f | %.1f | %.1f | %s | %.1f | %.1f |\n", p, cpu,
        (floor > 0 ? sprintf("%.2f", cpu / floor) : "-"), median(values[p, 4]),
        median(values[p, 5]) / 1024, median(values[p, 6]) / 1024, median(values[p, 7]),
        median(values[p, 8]), median(values[p, 9])
    }
  }' "$out/rounds.tsv" >"$out/table.md"
cat "$out/table.md"
