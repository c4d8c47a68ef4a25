#!/usr/bin/env bash
# Where the idle program's proportional memory is, mapping by mapping, against xload's:
# each runs alone on a private Xvfb + openbox desktop beside an active xterm (as in
# bench/peers.sh), for a warm-up after its start, and then its smaps is summed per file
# and permission (the heap, the stack and anonymous memory apart). For the program's own
# binary the resident pages are also given in 64-KB windows (the kernel maps a file's
# pages 64 KB around each page touched), which shows whether idle code and data sit
# together. The program's settings and font cache are made by a first start before.
#   bench/idle-memory.sh [--warmup SECONDS] [--top N] [--binary PATH]
# Defaults: 20 s, the 25 largest groups, the build's program (--binary measures another
# build of it as it is, to compare).
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
warmup=20 lines=25 binary=
while [ $# -gt 0 ]; do
  case $1 in
    --warmup) warmup=$2; shift 2 ;;
    --top) lines=$2; shift 2 ;;
    --binary) binary=$(realpath "$2"); shift 2 ;;
    *) echo "usage: bench/idle-memory.sh [--warmup SECONDS] [--top N] [--binary PATH]" >&2; exit 2 ;;
  esac
done
"$top/tools/setup-deps.sh" x11-apps python3
if [ -z "$binary" ]; then
  BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
  binary=$(realpath "$build_dir/horlogix")
fi
sync "$binary"  # pages not yet written back would count as the process's own

. "$top/bench/private_desktop.sh"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
start_private_desktop
xterm -T notes.txt -e sleep 1000000 >/dev/null 2>&1 &
pids+=("$!")
terminal=$(xdotool search --sync --name '^notes\.txt$' | head -1)

split() {  # PSS and RSS kB per mapping group of process $1, largest first
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = $6; if (name == "") name = "[anonymous]"
      n = split(name, part, "/"); key = sprintf("%-40s %s", part[n], $2); next
    }
    /^Pss:/ { pss[key] += $2; total += $2 }
    /^Rss:/ { rss[key] += $2 }
    END {
      for (k in pss) if (pss[k] > 0) printf "%7d %7d  %s\n", pss[k], rss[k], k
      printf "%7d %7s  %s\n", total, "", "total (PSS kB, RSS kB)"
    }' /proc/"$1"/smaps | sort -rn | head -n "$((lines + 1))"
}

windows() {  # resident pages of the binary $2's mappings in process $1, by 64-KB window
  python3 - "$1" "$2" <<'PY'
import struct, sys
pid, binary = sys.argv[1], sys.argv[2]
with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
    for line in open(f"/proc/{pid}/maps"):
        fields = line.split()
        if len(fields) < 6 or fields[5] != binary:
            continue
        start, end = (int(x, 16) for x in fields[0].split("-"))
        pagemap.seek(start // 4096 * 8)
        data = pagemap.read((end - start) // 4096 * 8)
        present = [i for i in range((end - start) // 4096) if struct.unpack_from("<Q", data, i * 8)[0] >> 63]
        touched = sorted({(start + i * 4096) // 65536 for i in present})
        print(f"  {fields[1]} at file offset {int(fields[2], 16):#x}: {(end - start) // 1024} KB, "
              f"{len(present) * 4} KB resident in {len(touched)} window(s) of 64 KB")
PY
}

measure() {  # name, home, command...
  local name=$1 home=$2
  shift 2
  mkdir -p "$home/.config" "$home/.cache"
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" "$@" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 0.5
  xdotool windowactivate --sync "$terminal" >/dev/null 2>&1 || true
  sleep "$warmup"
  if ! alive "$pid"; then
    echo "bench/idle-memory.sh: $name ended during its warm-up" >&2
    return 1
  fi
  echo "== $name: $(awk '/^Pss:/ { print $2 " kB PSS" }' /proc/"$pid"/smaps_rollup)"
  split "$pid"
  if [ "$name" = horlogix ]; then windows "$pid" "$binary"; fi
  stop "$pid"
}

# The first start writes the settings and the font cache; the measured one finds them.
env HOME="$work/home-h" XDG_CONFIG_HOME="$work/home-h/.config" XDG_CACHE_HOME="$work/home-h/.cache" \
  sh -c 'mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"; exec "$0"' "$binary" >/dev/null 2>&1 &
first=$!
sleep 3
stop "$first"
measure horlogix "$work/home-h" "$binary"
measure "xload -update 1" "$work/home-x" xload -update 1
