# Sourced by the desktop benchmarks: a temporary directory, a private Xvfb + openbox, and
# the end of everything the script started when it exits.
#   . "$top/bench/private_desktop.sh"    # sets work (the directory) and pids (to end)
#   start_private_desktop                # sets DISPLAY, xserver and wm (their pids)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_private_desktop() {
  unset WAYLAND_DISPLAY
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
  xserver=$!
  pids+=("$xserver")
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "Xvfb did not start: is the xvfb package installed?" >&2; exit 1; }
  export DISPLAY=:$(cat "$work/display")
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  pids+=("$wm")
  # Until openbox frames a probe window: its check window comes before it manages any.
  sh "$(dirname "${BASH_SOURCE[0]}")/../tests/x11/wait-for-wm.sh" 15 && return 0
  echo "openbox did not manage windows: is the openbox package installed?" >&2
  exit 1
}

# Whether a process still runs; ending one politely, then for good after 5 s.
alive() { [ -e /proc/"$1" ] && ! grep -q '^State:.*Z' /proc/"$1"/status 2>/dev/null; }
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 100); do alive "$1" || return 0; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
}
