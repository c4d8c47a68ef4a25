#!/usr/bin/env bash
# Measures horlogix against its peers on one private Xvfb + openbox desktop with an xterm
# active: xclock, xload, a minimal conky, and two floors (a loop that wakes each second
# and reads the time and /proc/meminfo; the same putting one 32x32 image a second).
# Each program runs alone for a warm-up and then a measured window, in every round; the
# table shows the medians over the rounds. Each program has a home, configuration and
# cache of its own, kept from round to round (the first round is its first start).
# Installs the peers and valgrind if they are missing; rerunnable.
#   bench/peers.sh [--window SECONDS] [--rounds N] [--warmup SECONDS]
#                  [--callgrind-window SECONDS] [--no-callgrind] [--starts N]
# Defaults: 60 s windows, 3 rounds, 10 s warm-up, 20 s callgrind window, 9 starts. Writes
# build/peers/rounds.tsv (every measurement), build/peers/starts.tsv,
# build/peers/callgrind.tsv and build/peers/table.md (the medians and ratios), and prints
# the table.
#
# Figures: CPU time per minute (all threads, from schedstat), wake-ups per minute
# (voluntary context switches) and all context switches per minute (all threads),
# resident and proportional memory at the end of the window (VmRSS, smaps_rollup Pss),
# the time from fork to a viewable window of the program's class (watched as an Xlib
# client would: CreateNotify, then IsViewable at each map) at the first start (round 1,
# an empty home) and as the median of a pass of its own after the rounds (N starts of
# each program, interleaved start by start: one start a round is too few on a machine
# whose start-ups vary twice over from minute to minute), the CPU per minute the X
# server and the window manager spent during the window, and, in a pass of its own
# after the rounds, the instructions per second under callgrind over a window that holds
# no minute change (the clocks do more at a new minute). Ratios are to xload, and the
# CPU also to the floor that reads /proc/meminfo.
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
window=60 rounds=3 warmup=10 cg_window=20 callgrind=1 starts=9
usage="usage: bench/peers.sh [--window SECONDS] [--rounds N] [--warmup SECONDS] [--callgrind-window SECONDS] [--no-callgrind] [--starts N]"
while [ $# -gt 0 ]; do
  case $1 in
    --window) window=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --callgrind-window) cg_window=$2; shift 2 ;;
    --no-callgrind) callgrind=0; shift ;;
    --starts) starts=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
if [ "$cg_window" -gt 50 ]; then
  echo "bench/peers.sh: the callgrind window must fit between two minute changes (at most 50 s)" >&2
  exit 2
fi

"$top/tools/setup-deps.sh" x11-apps conky-std valgrind
BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
# A binary just linked has pages not yet written back, which count as the process's own
# until they are: its memory is measured as an installed program's would be.
sync "$build_dir/horlogix"
out=$build_dir/peers
mkdir -p "$out"
for tool in launch_until_mapped floor_clock; do
  src=$top/bench/peers/$tool.cpp bin=$out/${tool//_/-}
  if [ ! -x "$bin" ] || [ "$src" -nt "$bin" ]; then g++ -O2 -Wall -Wextra -o "$bin" "$src" -lX11; fi
done

. "$top/bench/private_desktop.sh"

mkdir -m 700 "$work/runtime" "$work/config"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config HOME=$work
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

# Each program's own home, settings and cache: what one writes (a settings file, a
# font cache) neither helps nor hinders another.
own_env() {  # the env arguments for program number $1
  local home=$work/home-$1
  mkdir -p "$home/.config" "$home/.cache"
  echo "HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache"
}

cpu_ns() {  # all threads of a process, on-CPU nanoseconds
  local total=0 run _ t
  for t in /proc/"$1"/task/*/schedstat; do read -r run _ <"$t" 2>/dev/null && total=$((total + run)); done
  echo "$total"
}
switches() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }' /proc/"$1"/task/*/status 2>/dev/null
}
wakeups() {
  awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }' /proc/"$1"/task/*/status 2>/dev/null
}
now_ns() { date +%s%N; }

printf 'round\tprogram\tcpu_ms_per_min\tswitches_per_min\trss_kb\tpss_kb\tstartup_ms\txserver_cpu_ms_per_min\twm_cpu_ms_per_min\twakeups_per_min\n' >"$out/rounds.tsv"
for round in $(seq "$rounds"); do
  for index in "${!programs[@]}"; do
    IFS='|' read -r name class command <<<"${programs[$index]}"
    read -ra argv <<<"$(own_env "$index") $command"
    if [ "$class" = - ]; then
      env "${argv[@]}" & pid=$! startup=-
    else
      read -r pid startup < <(env "${argv[@]:0:3}" "$out/launch-until-mapped" "$class" 10 "${argv[@]:3}" || true)
    fi
    pids+=("$pid")
    activate_terminal
    sleep "$warmup"
    t0=$(now_ns) c0=$(cpu_ns "$pid") s0=$(switches "$pid") v0=$(wakeups "$pid") x0=$(cpu_ns "$xserver") w0=$(cpu_ns "$wm")
    sleep "$window"
    t1=$(now_ns) c1=$(cpu_ns "$pid") s1=$(switches "$pid") v1=$(wakeups "$pid") x1=$(cpu_ns "$xserver") w1=$(cpu_ns "$wm")
    if alive "$pid"; then
      rss=$(awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status)
      pss=$(awk '/^Pss:/ { print $2 }' /proc/"$pid"/smaps_rollup)
      awk -v r="$round" -v n="$name" -v t="$((t1 - t0))" -v c="$((c1 - c0))" -v s="$((s1 - s0))" \
          -v rss="$rss" -v pss="$pss" -v st="$startup" -v x="$((x1 - x0))" -v w="$((w1 - w0))" \
          -v v="$((v1 - v0))" 'BEGIN {
        m = 60e9 / t
        printf "%s\t%s\t%.2f\t%.1f\t%d\t%d\t%s\t%.2f\t%.2f\t%.1f\n", r, n, c * m / 1e6, s * m, rss, pss, st, x * m / 1e6, w * m / 1e6, v * m
      }' >>"$out/rounds.tsv"
    else
      echo "bench/peers.sh: '$name' ended before its window was over; left out of round $round" >&2
    fi
    stop "$pid"
    echo "round $round: $name done" >&2
  done
done

# Start-ups, interleaved start by start (the order turned each time), each program in its
# own home, the desktop at rest before each.
printf 'start\tprogram\tstartup_ms\n' >"$out/starts.tsv"
count=${#programs[@]}
for start in $(seq "$starts"); do
  for turn in $(seq 0 $((count - 1))); do
    index=$(((turn + start) % count))
    IFS='|' read -r name class command <<<"${programs[$index]}"
    [ "$class" = - ] && continue
    read -ra argv <<<"$(own_env "$index") $command"
    activate_terminal
    sleep 0.3
    read -r pid startup < <(env "${argv[@]:0:3}" "$out/launch-until-mapped" "$class" 10 "${argv[@]:3}" || true)
    pids+=("$pid")
    stop "$pid"
    printf '%s\t%s\t%s\n' "$start" "$name" "${startup:--}" >>"$out/starts.tsv"
  done
done
echo "start-ups done" >&2

# Instructions per idle second under callgrind, each program once, in its own home. The
# window starts two seconds after a minute change and ends before the next one.
printf 'program\tinstructions_per_s\n' >"$out/callgrind.tsv"
if [ "$callgrind" = 1 ]; then
  for index in "${!programs[@]}"; do
    IFS='|' read -r name class command <<<"${programs[$index]}"
    read -ra argv <<<"$(own_env "$index") valgrind --tool=callgrind --callgrind-out-file=$work/cg.%p $command"
    env "${argv[@]}" >/dev/null 2>&1 &
    pid=$!
    pids+=("$pid")
    sleep 1
    activate_terminal
    sleep $((warmup + 10))  # valgrind starts slowly
    while :; do
      second=$((10#$(date +%S)))
      [ "$second" -ge 2 ] && [ "$second" -le $((58 - cg_window)) ] && break
      sleep 0.2
    done
    callgrind_control -z "$pid" >/dev/null 2>&1 || true
    t0=$(now_ns)
    sleep "$cg_window"
    callgrind_control -d "$pid" >/dev/null 2>&1 || true
    t1=$(now_ns)
    sleep 1
    # The dump after the zeroing holds the window alone (its file ends in .1).
    total=$(cat "$work"/cg."$pid".1 2>/dev/null | awk '/^summary:|^totals:/ { n = $2 } END { print n + 0 }')
    if [ "$total" -gt 0 ]; then
      cp "$work"/cg."$pid".1 "$out/callgrind.$index.out"
      awk -v n="$name" -v total="$total" -v t="$((t1 - t0))" 'BEGIN { printf "%s\t%.0f\n", n, total / (t / 1e9) }' >>"$out/callgrind.tsv"
    else
      echo "bench/peers.sh: no callgrind figures for '$name'" >&2
    fi
    stop "$pid"
    rm -f "$work"/cg.*
    echo "callgrind: $name done" >&2
  done
fi

# Medians over the rounds, with ratios to xload (and the CPU to the meminfo floor too).
awk -F'\t' '
  FNR == 1 { file++; next }
  file == 1 {
    if (!($2 in seen)) { seen[$2] = 1; order[++count] = $2 }
    for (c = 3; c <= 10; c++) values[$2, c] = values[$2, c] " " $c
    if ($1 == 1) first[$2] = $7
    next
  }
  file == 2 { ir[$1] = $2; next }
  file == 3 { started[$2] = started[$2] " " $3; next }
  function median(list,   n, a, i, j, tmp) {
    n = split(list, a, " ")
    if (n == 0) return "-"
    for (i = 1; i <= n; i++) if (a[i] == "-") return "-"
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { tmp = a[j]; a[j] = a[j - 1]; a[j - 1] = tmp }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function ratio(a, b) { return (a != "-" && b != "-" && b > 0) ? sprintf("%.2f", a / b) : "-" }
  END {
    ref = "xload -update 1"; floor = "floor: time + meminfo"
    refCpu = median(values[ref, 3]); floorCpu = median(values[floor, 3]); refPss = median(values[ref, 6])
    refIr = (ref in ir) ? ir[ref] : "-"
    print "| program | CPU ms/min | × xload | × meminfo floor | wake-ups/min | context switches/min | RSS MB | PSS MB | × xload | first start to viewable window ms | start-up ms, median of " '"$starts"' " | X server CPU ms/min | window manager CPU ms/min | instructions/s (callgrind) | × xload |"
    print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i <= count; i++) {
      p = order[i]; cpu = median(values[p, 3]); pss = median(values[p, 6])
      instructions = (p in ir) ? ir[p] : "-"
      printf "| %s | %.1f | %s | %s | %.0f | %.0f | %.1f | %.2f | %s | %s | %s | %.1f | %.1f | %s | %s |\n", p, cpu,
        ratio(cpu, refCpu), ratio(cpu, floorCpu), median(values[p, 10]), median(values[p, 4]),
        median(values[p, 5]) / 1024, pss / 1024, ratio(pss, refPss), (p in first ? first[p] : "-"),
        median(started[p]), median(values[p, 8]), median(values[p, 9]),
        (instructions == "-" ? "-" : sprintf("%d", instructions)), ratio(instructions, refIr)
    }
  }' "$out/rounds.tsv" "$out/callgrind.tsv" "$out/starts.tsv" >"$out/table.md"
cat "$out/table.md"
