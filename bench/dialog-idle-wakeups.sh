#!/bin/sh
# How often the desktop program wakes up while it is idle, with the About box open and,
# as the reference in the same run, with only its icon: the voluntary context switches
# of the process over the same stretch of seconds, on a private Xvfb with openbox.
# Usage: bench/dialog-idle-wakeups.sh [BUILD_DIR] [SECONDS]
# Prints one line per case and the ratio; the goal is no wake-up beyond the tick's one a
# second.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-10}
binary=$build/horlogix
[ -x "$binary" ] || { echo "no program at $binary: build it first" >&2; exit 1; }

measure=$(mktemp "${TMPDIR:-/tmp}/horlogix-wakeups.XXXXXX") || exit 1
trap 'rm -f "$measure"' EXIT
cat >"$measure" <<SCRIPT
#!/bin/sh
export XDG_CONFIG_HOME=\$TMPDIR/config XDG_RUNTIME_DIR=\$TMPDIR/run
mkdir -p \$XDG_CONFIG_HOME \$XDG_RUNTIME_DIR && chmod 700 \$XDG_RUNTIME_DIR
"$binary" & pid=\$!
sleep 1.5
switches() { awk '/^voluntary_ctxt_switches/ {print \$2}' /proc/\$pid/status; }
count() { a=\$(switches); sleep $seconds; b=\$(switches); echo \$((b - a)); }
icon=\$(xdotool search --onlyvisible --class '^Horlogix\$' | head -n1)
idle=\$(count)
eval \$(xdotool getwindowgeometry --shell \$icon)
xdotool mousemove \$((X + 24)) \$((Y + 20)) click 3; sleep 0.3; xdotool key a; sleep 1
open=\$(count)
kill \$pid; wait \$pid
echo "icon only:          \$idle wake-ups in $seconds s"
echo "About box open:     \$open wake-ups in $seconds s"
echo "ratio open / icon:  \$(awk "BEGIN { printf \\"%.2f\\", \$open / (\$idle > 0 ? \$idle : 1) }")"
SCRIPT
chmod +x "$measure"
sh "$here/../tests/x11/run-x11-tests.sh" "$measure"
