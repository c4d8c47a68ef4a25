#!/bin/sh
# Each case: the arguments, the exit status, and a text that must be on stdout or
# stderr; the other stream must stay empty. DISPLAY is unset, so a case that does not
# end before opening the display fails with status 1 and the display error.
#   check-options.sh HORLOGIX VERSION
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY
export XDG_CONFIG_HOME=/nonexistent/config
failures=0

check() {  # want_status stream text -- args...
  want_status=$1 stream=$2 text=$3
  shift 4
  "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
  case $stream in out) other=err ;; *) other=out ;; esac
  problem=
  [ "$status" -eq "$want_status" ] || problem="exit status $status, expected $want_status"
  grep -qF -- "$text" "$work/$stream" || problem="$problem; '$text' missing from std$stream"
  [ -s "$work/$other" ] && problem="$problem; std$other not empty: $(head -c 200 "$work/$other")"
  if [ -n "$problem" ]; then
    echo "FAIL: horlogix $*: $problem"
    failures=$((failures + 1))
  fi
}

check 0 out "usage: horlogix [--help | --version]" -- --help
check 0 out "/nonexistent/config/horlogix.ini" -- --help
check 0 out "~/.config/horlogix.ini" -- -h
check 0 out "SIGTERM" -- -h
check 0 out "choose Close" -- --help
check 0 out "horlogix $version" -- --version
check 0 out "MIT License" -- --version
check 2 err "unknown option '--verbose'" -- --verbose
check 2 err "usage: horlogix" -- -x
check 2 err "unknown option '--help=yes'" -- --help=yes
check 2 err "takes no arguments, got 'notes.txt'" -- notes.txt
check 2 err "too many arguments" -- --help --version
# No option: the program goes on to open the display, as before.
check 1 err "cannot open the display" --

# A Wayland session is named in exactly one line, before the display is tried; an
# answered option and an X11-only session say nothing of it.
WAYLAND_DISPLAY=wayland-0 "$program" >"$work/out" 2>"$work/err"
[ "$(grep -c 'Wayland' "$work/err")" -eq 1 ] && grep -q 'cannot open the display' "$work/err" ||
  { echo "FAIL: under Wayland, stderr was: $(cat "$work/err")"; failures=$((failures + 1)); }
WAYLAND_DISPLAY=wayland-0 "$program" --version 2>&1 | grep -q Wayland &&
  { echo "FAIL: --version mentions Wayland"; failures=$((failures + 1)); }
"$program" 2>&1 | grep -q Wayland &&
  { echo "FAIL: the Wayland line without WAYLAND_DISPLAY"; failures=$((failures + 1)); }

# With HOME and XDG_CONFIG_HOME gone the help still answers.
env -u HOME -u XDG_CONFIG_HOME "$program" --help >"$work/out" 2>&1 ||
  { echo "FAIL: --help without HOME: $(cat "$work/out")"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "all option cases passed"
[ "$failures" -eq 0 ]
