# What the desktop test scripts share, sourced (POSIX sh):
#   . "$(dirname "$0")/desktop-lib.sh"
# - start_xvfb, for the scripts that start a server (run-x11-tests.sh, wm-desktop.sh);
# - for the scripts that run the program on the server run-x11-tests.sh started: a case
#   of its own (new_case), failures counted (fail, finish), waits (wait_until), the
#   processes a case started ended (stop_started), and the program's windows.
# Variables and functions of ours that a caller may not reuse: failures, pids, case_name,
# case_dir, ini, and those named xvfb_*.

# Starts Xvfb on a display it picks itself (it writes the number to fd 5), logging to
# DIR/xvfb.log, the further arguments as options; sets xvfb_pid and exports DISPLAY.
# Returns 1, the log on stderr, when the server ends or has no display after 10 s.
#   start_xvfb DIR [XVFB-OPTION...]
start_xvfb() {
  xvfb_dir=$1
  shift
  rm -f "$xvfb_dir/display"
  Xvfb -displayfd 5 "$@" -nolisten tcp 5>"$xvfb_dir/display" 2>"$xvfb_dir/xvfb.log" &
  xvfb_pid=$!
  xvfb_tries=0
  while [ ! -s "$xvfb_dir/display" ]; do
    xvfb_tries=$((xvfb_tries + 1))
    if [ $xvfb_tries -gt 200 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$xvfb_dir/xvfb.log" >&2
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=:$(cat "$xvfb_dir/display")
  export DISPLAY
}

# --- cases --------------------------------------------------------------------------

failures=0
pids=

# A check of the current case failed; the script goes on with the next check.
fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

# A case of its own: a fresh directory below $TMPDIR (PREFIX.XXXXXX) with settings
# (config/, not yet holding horlogix.ini, which is $ini) and runtime (run/, mode 700)
# directories of its own, exported as XDG_CONFIG_HOME and XDG_RUNTIME_DIR.
#   new_case NAME PREFIX
new_case() {
  case_name=$1
  case_dir=$(mktemp -d "$TMPDIR/$2.XXXXXX")
  mkdir -p "$case_dir/config" "$case_dir/run"
  chmod 700 "$case_dir/run"
  XDG_CONFIG_HOME=$case_dir/config
  XDG_RUNTIME_DIR=$case_dir/run
  export XDG_CONFIG_HOME XDG_RUNTIME_DIR
  # shellcheck disable=SC2034 # read by the sourcing script
  ini=$case_dir/config/horlogix.ini
}

# Ends the processes the case started and listed in $pids.
stop_started() {
  for pid in $pids; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  pids=
}

# The script's end: SUMMARY and status 0 when no check failed, else status 1.
#   finish SUMMARY
finish() {
  if [ $failures -eq 0 ]; then
    echo "$1"
    exit 0
  fi
  exit 1
}

# Waits up to LIMIT tenths of a second for the command to succeed.
#   wait_until LIMIT COMMAND [ARGUMENT...]
wait_until() {
  limit=$1
  shift
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -ge "$limit" ] && return 1
    sleep 0.1
  done
  return 0
}

alive() { kill -0 "$1" 2>/dev/null; }

# --- the program's windows ------------------------------------------------------------

# A viewable window of the program's class: its icon (or its menu).
icon_shown() { xdotool search --onlyvisible --class '^Horlogix$' >/dev/null 2>&1; }
# The first viewable window whose title matches the pattern, or nothing.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
# The first window (viewable or not) whose title matches, asked again for up to 10 s:
# xdotool's search ends with an X error, printing nothing, when a window it walks goes
# away meanwhile (a manager's own windows at its start). Returns 1 when none came.
window_named() {
  for _ in $(seq 100); do
    found=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
settings_dialog() { find_window 'Settings\.\.\.$'; }
dialog_open() { [ -n "$(settings_dialog)" ]; }
