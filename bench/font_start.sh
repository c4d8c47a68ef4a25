#!/usr/bin/env bash
# What the font match cache does to a start, on a private Xvfb + openbox: for each
# program given, the time from fork to its viewable icon window (launch-until-mapped)
# and its proportional memory after idling, with the match cache kept from an earlier
# start ("hit") and with an empty one ("miss"), and whether fontconfig and expat are
# mapped in the idle process. Every run gets fresh settings and runtime directories;
# the program is ended between runs. Figures are medians over the runs.
#   bench/font_start.sh [--runs N] [--idle SECONDS] PROGRAM...
# Defaults: 10 runs, 5 s idle. A program without the cache (an older build) gives the
# same figures in both columns.
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
runs=10 idle=5
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    -*) echo "usage: bench/font_start.sh [--runs N] [--idle SECONDS] PROGRAM..." >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: bench/font_start.sh [--runs N] [--idle SECONDS] PROGRAM..." >&2; exit 2; }

launcher=$build_dir/peers/launch-until-mapped
source=$top/bench/peers/launch_until_mapped.cpp
mkdir -p "$build_dir/peers"
if [ ! -x "$launcher" ] || [ "$source" -nt "$launcher" ]; then
  g++ -O2 -Wall -Wextra -o "$launcher" "$source" -lX11
fi

. "$top/bench/private_desktop.sh"
start_private_desktop

median() { sort -n | awk '{ a[NR] = $1 } END { print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# One start: prints "MILLISECONDS PSS_KB MAPPED", MAPPED naming fontconfig/expat if mapped.
start_once() {
  local program=$1 cache=$2 run=$3 pid ms pss mapped
  mkdir -m 700 "$work/run-$run" "$work/config-$run"
  read -r pid ms < <(XDG_CACHE_HOME=$cache XDG_RUNTIME_DIR=$work/run-$run XDG_CONFIG_HOME=$work/config-$run \
    "$launcher" horlogix 10 "$program" 2>/dev/null || true)
  pids+=("$pid")
  sleep "$idle"
  pss=$(awk '/^Pss:/ { print $2 }' /proc/"$pid"/smaps_rollup)
  mapped=$(grep -oE 'lib(fontconfig|expat)\.so[^ ]*' /proc/"$pid"/maps | sort -u | tr '\n' ',' || true)
  stop "$pid"
  rm -rf "$work/run-$run" "$work/config-$run"
  echo "$ms $pss ${mapped:-none}"
}

echo "| program | cache | start-up to mapped window ms (median) | Pss after ${idle} s KB (median) | fontconfig/expat mapped |"
echo "|---|---|---:|---:|---|"
for program in "$@"; do
  for mode in hit miss; do
    kept=$work/cache-kept
    rm -rf "$kept"
    [ "$mode" = hit ] && start_once "$program" "$kept" prime >/dev/null
    : >"$work/results"
    for run in $(seq "$runs"); do
      cache=$kept
      [ "$mode" = miss ] && { cache=$work/cache-$run; rm -rf "$cache"; }
      start_once "$program" "$cache" "$run" >>"$work/results"
    done
    ms=$(awk '{ print $1 }' "$work/results" | median)
    pss=$(awk '{ print $2 }' "$work/results" | median)
    mapped=$(awk '{ print $3 }' "$work/results" | sort | uniq -c | awk '{ printf "%s%s x%d", (NR > 1 ? "; " : ""), $2, $1 }')
    echo "| $program | $mode | $ms | $pss | $mapped |"
  done
done
