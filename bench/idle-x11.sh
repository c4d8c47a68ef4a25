#!/usr/bin/env bash
# Idle cost of horlogix on a real desktop (a private Xvfb + openbox) with the title of an
# active xterm decorated, against two references run in the same session: the Xlib floor
# (bench/peers/floor_clock.cpp --image: wakes at each whole second and puts one 32x32
# image) and xclock -digital -update 1. Each program runs alone for a warm-up and then a
# measured window, in every round; the table shows the medians over the rounds and the
# ratios to the floor and to xclock. Installs what it lacks; rerunnable.
#   bench/idle-x11.sh [--window SECONDS] [--rounds N] [--warmup SECONDS] [--no-callgrind]
# Defaults: 20 s windows, 3 rounds, 5 s warm-up.
#
# Figures, all per minute: the program's CPU (all threads, schedstat), its wake-ups
# (voluntary context switches), the CPU the X server and the window manager spent during
# its window, the system calls that reach the X connection (strace, in a separate pass:
# a request with a reply shows as a write, a poll and a read), and the instructions per
# second under callgrind, counted from a moment after start-up.
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
window=20 rounds=3 warmup=5 callgrind=1
while [ $# -gt 0 ]; do
  case $1 in
    --window) window=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --no-callgrind) callgrind=0; shift ;;
    *) echo "usage: bench/idle-x11.sh [--window SECONDS] [--rounds N] [--warmup SECONDS] [--no-callgrind]" >&2; exit 2 ;;
  esac
done

"$top/tools/setup-deps.sh" x11-apps valgrind strace
BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
out=$build_dir/idle-x11
mkdir -p "$out"
src=$top/bench/peers/floor_clock.cpp floor=$out/floor-clock
if [ ! -x "$floor" ] || [ "$src" -nt "$floor" ]; then g++ -O2 -Wall -Wextra -o "$floor" "$src" -lX11; fi

. "$top/bench/private_desktop.sh"

mkdir -m 700 "$work/runtime" "$work/config"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config HOME=$work
start_private_desktop
xterm -T notes.txt -e sleep 1000000 >/dev/null 2>&1 &
pids+=("$!")
terminal=$(xdotool search --sync --name '^notes\.txt$' | head -1)
for _ in $(seq 100); do xprop -id "$terminal" WM_STATE 2>/dev/null | grep -q Normal && break; sleep 0.05; done
activate_terminal() { xdotool windowactivate --sync "$terminal" >/dev/null 2>&1 || true; }
activate_terminal

# name | command
programs=(
  "horlogix|$build_dir/horlogix"
  "Xlib floor (32x32 image/s)|$floor --image"
  "xclock -digital -update 1|xclock -digital -update 1"
)

cpu_ns() {
  local total=0 run _ t
  for t in /proc/"$1"/task/*/schedstat; do read -r run _ <"$t" 2>/dev/null && total=$((total + run)); done
  echo "$total"
}
wakeups() { awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }' /proc/"$1"/task/*/status 2>/dev/null; }
now_ns() { date +%s%N; }
start() {  # runs a program's command line in the background; its pid in $pid
  read -ra argv <<<"$1"
  "${argv[@]}" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  sleep 0.5
  activate_terminal
}

printf 'round\tprogram\tcpu_ms\twakeups\txserver_cpu_ms\twm_cpu_ms\n' >"$out/rounds.tsv"
for round in $(seq "$rounds"); do
  for entry in "${programs[@]}"; do
    IFS='|' read -r name command <<<"$entry"
    start "$command"
    sleep "$warmup"
    t0=$(now_ns) c0=$(cpu_ns "$pid") s0=$(wakeups "$pid") x0=$(cpu_ns "$xserver") w0=$(cpu_ns "$wm")
    sleep "$window"
    t1=$(now_ns) c1=$(cpu_ns "$pid") s1=$(wakeups "$pid") x1=$(cpu_ns "$xserver") w1=$(cpu_ns "$wm")
    if alive "$pid"; then
      awk -v r="$round" -v n="$name" -v t="$((t1 - t0))" -v c="$((c1 - c0))" -v s="$((s1 - s0))" \
          -v x="$((x1 - x0))" -v w="$((w1 - w0))" 'BEGIN {
        m = 60e9 / t
        printf "%s\t%s\t%.2f\t%.1f\t%.2f\t%.2f\n", r, n, c * m / 1e6, s * m, x * m / 1e6, w * m / 1e6
      }' >>"$out/rounds.tsv"
    else
      echo "bench/idle-x11.sh: '$name' ended before its window was over; left out of round $round" >&2
    fi
    stop "$pid"
    echo "round $round: $name done" >&2
  done
done

# System calls on the idle program, in a pass of their own (strace slows what it traces).
printf 'program\tsyscalls\n' >"$out/syscalls.tsv"
for entry in "${programs[@]}"; do
  IFS='|' read -r name command <<<"$entry"
  start "$command"
  sleep "$warmup"
  timeout "$window" strace -f -c -q -e trace=poll,ppoll,read,recvmsg,recvfrom,write,writev,sendmsg -o "$work/strace.txt" -p "$pid" >/dev/null 2>&1 || true
  awk -v n="$name" -v w="$window" '$NF ~ /^(poll|ppoll|read|recvmsg|recvfrom|write|writev|sendmsg)$/ {
      list = list sprintf("%s %.0f, ", $NF, $4 * 60 / w)
    } END { sub(/, $/, "", list); printf "%s\t%s\n", n, list }' "$work/strace.txt" >>"$out/syscalls.tsv"
  stop "$pid"
done

# Instructions per second under callgrind, from a moment after start-up.
printf 'program\tinstructions_per_s\n' >"$out/callgrind.tsv"
if [ "$callgrind" = 1 ]; then
  for entry in "${programs[@]}"; do
    IFS='|' read -r name command <<<"$entry"
    start "valgrind --tool=callgrind --callgrind-out-file=$work/cg.%p $command"
    sleep $((warmup + 10))  # valgrind starts slowly
    callgrind_control -z "$pid" >/dev/null 2>&1 || true
    sleep "$window"
    callgrind_control -d "$pid" >/dev/null 2>&1 || true
    sleep 1
    total=$(cat "$work"/cg."$pid".* 2>/dev/null | awk '/^summary:|^totals:/ { n = $2 } END { print n + 0 }')
    printf '%s\t%.0f\n' "$name" "$(awk -v t="$total" -v w="$window" 'BEGIN { print t / w }')" >>"$out/callgrind.tsv"
    stop "$pid"
    rm -f "$work"/cg.*
  done
fi

awk -F'\t' '
  FNR == 1 { file++; next }
  file == 1 {
    if (!($2 in seen)) { seen[$2] = 1; order[++count] = $2 }
    for (c = 3; c <= 6; c++) values[$2, c] = values[$2, c] " " $c
    next
  }
  file == 2 { calls[$1] = $2; next }
  file == 3 { ir[$1] = $2; next }
  function median(list,   n, a, i, j, tmp) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { tmp = a[j]; a[j] = a[j - 1]; a[j - 1] = tmp }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
  END {
    f = order[2]; x = order[3]
    print "| program | CPU ms/min | × floor | × xclock | wake-ups/min | X server CPU ms/min | × xclock | openbox CPU ms/min | instructions/s | × xclock |"
    print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i <= count; i++) {
      p = order[i]
      printf "| %s | %.2f | %s | %s | %.1f | %.2f | %s | %.2f | %s | %s |\n", p, median(values[p, 3]),
        ratio(median(values[p, 3]), median(values[f, 3])), ratio(median(values[p, 3]), median(values[x, 3])),
        median(values[p, 4]), median(values[p, 5]), ratio(median(values[p, 5]), median(values[x, 5])),
        median(values[p, 6]), (p in ir ? ir[p] : "-"), (p in ir ? ratio(ir[p], ir[x]) : "-")
    }
    print ""
    print "System calls per minute on the X connection and timers (strace):"
    for (i = 1; i <= count; i++) printf "- %s: %s\n", order[i], calls[order[i]]
  }' "$out/rounds.tsv" "$out/syscalls.tsv" "$out/callgrind.tsv" >"$out/table.md"
cat "$out/table.md"
