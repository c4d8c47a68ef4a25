#!/usr/bin/env bash
# Time from fork to a viewable window, many starts, the programs interleaved start by
# start (the order turned each round, so none always follows the same one) on one private
# Xvfb + openbox desktop with an xterm active: the program (or several builds of it, to
# compare), the floor that maps one 32x32 image, and xload. Each program keeps a home and
# cache of its own from start to start: its first start is the cold one, reported apart.
#   bench/startup.sh [--starts N] [HORLOGIX_BINARY...]    (default: the build's program)
# Prints every start and, per program, the first start and the minimum, median and
# maximum of the others; writes build/startup/starts.tsv.
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
starts=15
binaries=()
while [ $# -gt 0 ]; do
  case $1 in
    --starts) starts=$2; shift 2 ;;
    -*) echo "usage: bench/startup.sh [--starts N] [HORLOGIX_BINARY...]" >&2; exit 2 ;;
    *) binaries+=("$(realpath "$1")"); shift ;;
  esac
done
"$top/tools/setup-deps.sh" x11-apps >/dev/null
if [ ${#binaries[@]} -eq 0 ]; then
  BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
  binaries=("$build_dir/horlogix")
fi
out=$build_dir/startup
mkdir -p "$out"
for tool in launch_until_mapped floor_clock; do
  src=$top/bench/peers/$tool.cpp bin=$out/${tool//_/-}
  if [ ! -x "$bin" ] || [ "$src" -nt "$bin" ]; then g++ -O2 -Wall -Wextra -o "$bin" "$src" -lX11; fi
done

. "$top/bench/private_desktop.sh"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work XDG_CONFIG_HOME=$work/config
start_private_desktop
read -r terminal _ < <("$out/launch-until-mapped" XTerm 10 xterm -T notes.txt -e sleep 1000000)
pids+=("$terminal")
terminal_window=$(xdotool search --sync --class XTerm | head -1)

# name | window class | command
programs=()
for index in "${!binaries[@]}"; do
  name=horlogix
  [ ${#binaries[@]} -gt 1 ] && name="horlogix $((index + 1)) (${binaries[$index]})"
  programs+=("$name|horlogix|${binaries[$index]}")
done
programs+=("floor: + 32x32 image|floor-image|$out/floor-clock --image" "xload -update 1|XLoad|xload -update 1")

printf 'start\tprogram\tstartup_ms\n' >"$out/starts.tsv"
count=${#programs[@]}
for start in $(seq 0 "$starts"); do
  for turn in $(seq 0 $((count - 1))); do
    index=$(((turn + start) % count))
    IFS='|' read -r name class command <<<"${programs[$index]}"
    home=$work/home-$index
    mkdir -p "$home/.config" "$home/.cache"
    xdotool windowactivate --sync "$terminal_window" >/dev/null 2>&1 || true
    sleep 0.3  # the desktop at rest
    # shellcheck disable=SC2086 # the command is words
    read -r pid ms < <(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
      "$out/launch-until-mapped" "$class" 10 $command || true)
    pids+=("$pid")
    stop "$pid"
    printf '%s\t%s\t%s\n' "$start" "$name" "${ms:--}" >>"$out/starts.tsv"
    printf 'start %2d  %-40s %s ms\n' "$start" "$name" "${ms:--}"
  done
done

awk -F'\t' '
  NR == 1 { next }
  !($2 in seen) { seen[$2] = 1; order[++n] = $2 }
  $1 == 0 { first[$2] = $3; next }
  { values[$2] = values[$2] " " $3 }
  END {
    printf "\n| program | first start ms | min | median | max (starts 1-%d) |\n|---|---:|---:|---:|---:|\n", '"$starts"'
    for (i = 1; i <= n; i++) {
      p = order[i]; k = split(values[p], a, " ")
      for (x = 2; x <= k; x++) for (y = x; y > 1 && a[y - 1] + 0 > a[y] + 0; y--) { t = a[y]; a[y] = a[y - 1]; a[y - 1] = t }
      med = k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
      printf "| %s | %s | %s | %.1f | %s |\n", p, first[p], a[1], med, a[k]
    }
  }' "$out/starts.tsv"
