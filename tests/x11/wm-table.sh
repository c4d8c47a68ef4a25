#!/bin/bash
# The program against every window manager it is meant to serve: each on its own Xvfb
# server with two xterms, the same table of checks, four managers at a time.
# Usage: wm-table.sh HORLOGIX [MANAGER...]   (default: the light managers below)
# A manager whose package is not installed is skipped; under CI=true it fails instead.
# Exits 0 when every check held, 1 when one failed, 77 when no manager could run.
set -u
horlogix=$1
shift
managers=("$@")
[ ${#managers[@]} -eq 0 ] &&
  managers=(openbox fluxbox icewm xfwm4 i3 awesome jwm fvwm twm herbstluftwm metacity)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wm-desktop.sh
. "$here/wm-desktop.sh"

for tool in Xvfb xdotool xprop xwininfo xterm xmessage; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (tools/setup-deps.sh installs it)" >&2
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/horlogix-wm-table.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# --- what one manager's run uses; every function works on the current DISPLAY ---------

fail() {
  echo "FAIL [$wm] $*"
  failures=$((failures + 1))
}

# Both title properties as xprop shows them, with their types: equal texts mean equal
# bytes, types and formats.
titles() { LC_ALL=C.UTF-8 xprop -id "$1" WM_NAME _NET_WM_NAME 2>&1; }
ours() { xprop -id "$1" 2>/dev/null | grep -o '^_HORLOGIX_[A-Z_]*' | tr '\n' ' '; }

ewmh=0
activate() {
  if [ $ewmh = 1 ]; then
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
  else
    # twm: the focus follows the pointer.
    xdotool mousemove --window "$1" 30 30 >/dev/null 2>&1
    xdotool windowfocus --sync "$1" >/dev/null 2>&1
  fi
}

# Waits up to 5 s until `$@` succeeds.
within() {
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
decorated() { titles "$1" | grep -Eq "= \"[0-9]{1,2}:[0-9]{2} - $2"; }
same_titles() { [ "$(titles "$1")" = "$2" ] && [ -z "$(ours "$1")" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

start_program() {
  mkdir -p -m 700 "$dir/run"
  HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run "$horlogix" 2>>"$dir/horlogix.log" &
  program=$!
  icon=
  for _ in $(seq 50); do
    icon=$(xdotool search --onlyvisible --classname '^horlogix$' 2>/dev/null | head -n1)
    [ -n "$icon" ] && break
    sleep 0.1
  done
  [ -n "$icon" ] || fail "the icon is not viewable 5 s after the start"
}

# The icon is neither the focus nor the manager's active window.
icon_not_active() {
  [ -z "$icon" ] && return 0
  focus=$(xdotool getwindowfocus 2>/dev/null)
  [ "$focus" = "$icon" ] && return 1
  active=$(xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$active" ] && [ $((active)) = "$icon" ] && return 1
  return 0
}
check_icon_not_active() {
  # Some managers act on the icon a little after its map or the click.
  sleep 0.5
  icon_not_active || fail "$1: the icon has the focus or is the active window"
}

end_program() {
  kill -TERM "$program" 2>/dev/null
  within gone "$program" || { fail "no end 5 s after SIGTERM"; kill -9 "$program"; }
  wait "$program"
  status=$?
  [ $status = 0 ] || fail "SIGTERM ended the program with status $status"
}

run_manager() {
  wm=$1
  dir=$2
  failures=0
  mkdir -p "$dir/config"
  wm_start "$wm" "$dir" || { echo "FAIL [$wm] the manager did not start"; return 1; }
  ewmh=0
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && ewmh=1

  # Both away from the icon's corner (bottom left), where a manager that honours the
  # position keeps them.
  xterm -T alpha -geometry 60x12+420+40 -e sleep 600 2>/dev/null &
  alpha_pid=$!
  xterm -T beta -geometry 60x12+420+330 -e sleep 600 2>/dev/null &
  beta_pid=$!
  A=$(window_named '^alpha$') || { fail "no window named alpha 10 s after its xterm started"; wm_stop; return 1; }
  B=$(window_named '^beta$') || { fail "no window named beta 10 s after its xterm started"; wm_stop; return 1; }
  # A long title of its own on alpha: 1200 bytes of UTF-8 as _NET_WM_NAME, "omega" as WM_NAME.
  long=$(printf '\303\251%.0s' $(seq 600))
  LC_ALL=C.UTF-8 xprop -id "$A" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$long"
  xprop -id "$A" -f WM_NAME 8s -set WM_NAME omega
  alpha_own=$(titles "$A")
  beta_own=$(titles "$B")
  sleep 0.3
  activate "$B"

  start_program
  within decorated "$B" beta || fail "activation: beta (active at the start) is not decorated: $(titles "$B")"
  check_icon_not_active "after the start"

  activate "$A"
  within same_titles "$B" "$beta_own" || fail "beta's title is not given back exactly: $(titles "$B") $(ours "$B")"
  within decorated "$A" 'é' || fail "activation: alpha is not decorated: $(titles "$A" | cut -c1-80)"
  activate "$B"
  within same_titles "$A" "$alpha_own" ||
    fail "alpha's 1200-byte title is not given back exactly: $(titles "$A" | wc -c) bytes of xprop, ours: $(ours "$A")"
  within decorated "$B" beta || fail "beta is not decorated again"

  # A retitle of its own while decorated is followed.
  xprop -id "$B" -f WM_NAME 8s -set WM_NAME beta2
  within decorated "$B" 'beta2"' || fail "retitle: beta2 is not followed: $(titles "$B")"
  beta_own=$(printf '%s\n%s' 'WM_NAME(STRING) = "beta2"' '_NET_WM_NAME:  not found.')

  # The menu opens on a right click; it takes neither the activation nor a title.
  xdotool windowraise "$icon" mousemove --window "$icon" 20 20 click 3 >/dev/null 2>&1
  popup=
  for _ in $(seq 30); do
    popup=$(xdotool search --onlyvisible --classname '^horlogix$' 2>/dev/null | grep -vx "$icon" | head -n1)
    [ -n "$popup" ] && break
    sleep 0.1
  done
  if [ -z "$popup" ]; then
    fail "menu: no menu window 3 s after a right click on the icon"
  else
    sleep 1.5  # at least one tick with the menu open
    xprop -notype -id "$popup" WM_NAME _NET_WM_NAME 2>/dev/null | grep -q ' - ' &&
      fail "menu: the menu window got a decorated title: $(xprop -id "$popup" WM_NAME)"
    decorated "$B" 'beta2"' || fail "menu: beta lost its decoration while the menu is open: $(titles "$B")"
    check_icon_not_active "with the menu open"
    xdotool key Escape
    within gone_window "$popup" || fail "menu: Escape did not close it"
  fi
  check_icon_not_active "after the menu"
  # Typing reaches beta again (under twm the focus follows the pointer, left on the icon).
  if [ $ewmh = 1 ]; then
    within focused "$B" || fail "menu: the focus is not back on beta but on $(xdotool getwindowfocus 2>&1)"
  fi
  sleep 1.2
  decorated "$B" 'beta2"' || fail "menu: beta is not decorated after the menu: $(titles "$B")"

  # A retitle of its own right before the end, too late for the program to see: what
  # the window set stays, and nothing of ours.
  xprop -id "$B" -f WM_NAME 8s -set WM_NAME beta3
  end_program
  beta_own=$(printf '%s\n%s' 'WM_NAME(STRING) = "beta3"' '_NET_WM_NAME:  not found.')
  same_titles "$A" "$alpha_own" || fail "SIGTERM: alpha's title is not its own: $(ours "$A")"
  same_titles "$B" "$beta_own" || fail "SIGTERM: beta's title is not its own: $(titles "$B") $(ours "$B")"

  # Killed while alpha is decorated: the next start gives alpha its whole title back.
  activate "$A"
  start_program
  within decorated "$A" 'é' || fail "restart: alpha is not decorated"
  kill -9 "$program"
  wait "$program" 2>/dev/null
  [ -n "$(ours "$A")" ] || fail "kill -9: no record left on alpha (nothing to clean up)"
  activate "$B"
  start_program
  within same_titles "$A" "$alpha_own" ||
    fail "kill -9: the next start did not give alpha its title back: $(titles "$A" | cut -c1-80) $(ours "$A")"
  within decorated "$B" 'beta3"' || fail "kill -9: the next start does not decorate beta"
  check_icon_not_active "after the new start"
  if [ "${WM_TABLE_LONG_TITLES:-}" = "$wm" ]; then long_titles; fi
  end_program
  same_titles "$A" "$alpha_own" || fail "the last SIGTERM: alpha's title is not its own: $(ours "$A")"
  same_titles "$B" "$beta_own" || fail "the last SIGTERM: beta's title is not its own"

  kill "$alpha_pid" "$beta_pid" 2>/dev/null
  wait "$alpha_pid" "$beta_pid" 2>/dev/null
  wm_stop
  if [ $failures != 0 ] && [ -s "$dir/horlogix.log" ]; then
    echo "the program's stderr:"
    tail -n 20 "$dir/horlogix.log"
  fi
  [ $failures = 0 ]
}
gone_window() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# ASCII titles around and far beyond the program's read limit, each given back whole.
long_titles() {
  for length in 1024 1025 4096 65536; do
    text=$(head -c "$length" /dev/zero | tr '\0' t)
    activate "$B"
    within decorated "$B" 'beta3"' || fail "long titles: beta is not active"
    xprop -id "$A" -remove _NET_WM_NAME
    xprop -id "$A" -f WM_NAME 8s -set WM_NAME "$text"
    own=$(titles "$A")
    activate "$A"
    within decorated "$A" t || fail "long titles: the $length-byte title is not decorated"
    activate "$B"
    within same_titles "$A" "$own" ||
      fail "long titles: the $length-byte title came back as $(xprop -notype -id "$A" WM_NAME | wc -c) bytes of xprop (own: $(printf '%s' "$own" | head -n1 | wc -c)), ours: $(ours "$A")"
  done
  # Put alpha's first titles back for the checks after this.
  LC_ALL=C.UTF-8 xprop -id "$A" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$long"
  xprop -id "$A" -f WM_NAME 8s -set WM_NAME omega
}

# --- the table ------------------------------------------------------------------------

declare -A result
run_one() {
  name=$1
  if ! command -v "$name" >/dev/null 2>&1; then
    if [ "${CI:-}" = true ]; then
      echo "FAIL [$name] not installed; tools/setup-deps.sh installs $(wm_package "$name")" >"$work/$name.out"
      echo fail >"$work/$name.result"
    else
      echo "SKIP [$name] not installed (package $(wm_package "$name"))" >"$work/$name.out"
      echo skip >"$work/$name.result"
    fi
    return
  fi
  mkdir -p "$work/$name"
  if (run_manager "$name" "$work/$name") >"$work/$name.out" 2>&1; then
    echo pass >"$work/$name.result"
  else
    echo fail >"$work/$name.result"
  fi
}

WM_TABLE_LONG_TITLES=${WM_TABLE_LONG_TITLES:-openbox}
export WM_TABLE_LONG_TITLES
running=0
for name in "${managers[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ $running -ge "${WM_TABLE_JOBS:-4}" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=77
for name in "${managers[@]}"; do
  r=$(cat "$work/$name.result" 2>/dev/null || echo fail)
  result[$name]=$r
  printf '%-14s %s\n' "$name" "$r"
  [ "$r" = fail ] && grep -av '^$' "$work/$name.out" | sed 's/^/    /'
  case $r in
    pass) [ $status = 77 ] && status=0 ;;
    fail) status=1 ;;
  esac
done
exit $status
