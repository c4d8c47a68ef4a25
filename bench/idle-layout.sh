#!/usr/bin/env bash
# Writes cmake/idle-functions.ld: the program's functions that run while it idles, to be
# placed together by the linker (see HORLOGIX_IDLE_LAYOUT in CMakeLists.txt). Runs the
# program under callgrind on a private Xvfb + openbox desktop with an xterm's title
# decorated, over a window that holds a minute change, and lists every function of the
# program's own binary that ran. Rerun after large changes to the idle path; a stale list
# only places less well.
#   bench/idle-layout.sh [--window SECONDS]      (default 65)
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
window=65
while [ $# -gt 0 ]; do
  case $1 in
    --window) window=$2; shift 2 ;;
    *) echo "usage: bench/idle-layout.sh [--window SECONDS]" >&2; exit 2 ;;
  esac
done
"$top/tools/setup-deps.sh" valgrind python3
BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
binary=$build_dir/horlogix

. "$top/bench/private_desktop.sh"
mkdir -m 700 "$work/runtime" "$work/config" "$work/cache"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache HOME=$work
start_private_desktop
xterm -T notes.txt -e sleep 1000000 >/dev/null 2>&1 &
pids+=("$!")
terminal=$(xdotool search --sync --name '^notes\.txt$' | head -1)
"$binary" >/dev/null 2>&1 & first=$!   # the first start writes the settings and font cache
sleep 3
stop "$first"
valgrind --tool=callgrind --callgrind-out-file="$work/cg.%p" "$binary" >/dev/null 2>&1 &
pid=$!
pids+=("$pid")
sleep 2
xdotool windowactivate --sync "$terminal" >/dev/null 2>&1 || true
sleep 10
callgrind_control -z "$pid" >/dev/null
sleep "$window"
callgrind_control -d "$pid" >/dev/null
sleep 1
stop "$pid"

callgrind_annotate --threshold=100 "$work/cg.$pid.1" >"$work/annotated.txt"
nm --no-sort --defined-only "$binary" | awk '$2 ~ /^[tTwW]$/ { print $3 }' >"$work/mangled.txt"
nm --no-sort --defined-only -C "$binary" | awk '$2 ~ /^[tTwW]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' >"$work/demangled.txt"
python3 - "$binary" "$work/annotated.txt" "$work/mangled.txt" "$work/demangled.txt" \
  >"$top/cmake/idle-functions.ld" <<'PY'
import re, sys
binary, annotated, mangled, demangled = sys.argv[1:5]
names = {}
for m, d in zip(open(mangled).read().splitlines(), open(demangled).read().splitlines()):
    names.setdefault(d, set()).add(m)
line_re = re.compile(r"^\s*[\d,]+ \([^)]*\)\s+[^:]*:(.*) \[(.*)\]$")
ran = set()
for line in open(annotated):
    match = line_re.match(line.rstrip("\n"))
    # Functions the linker already placed in .text.idle show without their object in
    # valgrind's listing; only names the program's own symbol table holds are taken.
    if match and match.group(2) in (binary, "???"):
        ran.update(names.get(match.group(1), ()))
print("/* The functions the idle program runs, made by bench/idle-layout.sh: placed together")
print("   before the rest of the program's code. A name no longer in the program matches")
print("   nothing. */")
print("SECTIONS")
print("{")
print("  .text.idle : {")
# Code marked hot runs where idle code runs, or right after start-up's pages went.
print("    *(.text.hot .text.hot.*)")
for name in sorted(ran):
    print("    *(.text.%s)" % name)
print("  }")
print("}")
print("INSERT BEFORE .text;")
# The built-in sounds' samples, read only when a chime sounds, after the rest of the
# read-only data: the data idle reads then shares its 64-KB windows with less.
print("SECTIONS")
print("{")
print("  .rodata.cold : {")
print("    *builtin_sounds.cpp.o(.rodata .rodata.*)")
print("  }")
print("}")
print("INSERT AFTER .gcc_except_table;")
PY
echo "cmake/idle-functions.ld: $(grep -c '\*(.text' "$top/cmake/idle-functions.ld") functions" >&2
