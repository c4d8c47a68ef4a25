#!/bin/sh
# The program's dialogs among the window manager's windows (run-x11-tests.sh starts Xvfb
# and openbox and sets DISPLAY): a modal dialog keeps the keyboard when its owner is
# clicked or activated, an iconified dialog comes back at the next start, and with
# X11_TEST_DPI=192 on a 1024x768 screen Settings fits the screen.
# Usage: dialog-desktop-tests.sh HORLOGIX-BINARY
set -u
program=$1
# shellcheck source=desktop-lib.sh
. "$(dirname "$0")/desktop-lib.sh"

active() { printf '%d' "$(xdotool getactivewindow 2>/dev/null)"; }
focused() { printf '%d' "$(xdotool getwindowfocus 2>/dev/null)"; }
is_active_and_focused() { [ "$(active)" = "$1" ] && [ "$(focused)" = "$1" ]; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
is_normal() { [ "$(wm_state "$1")" = Normal ]; }
is_iconic() { [ "$(wm_state "$1")" = Iconic ]; }
gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

begin() { new_case "$1" dialogs; }
end() { stop_started; }

# The first instance; with the icon shown, $icon is its window.
start_first() {
  "$program" 2>"$case_dir/first.err" &
  first=$!
  pids="$pids $first"
  icon=
  if ! grep -q '^HideIcon=Yes' "$ini" 2>/dev/null; then
    wait_until 50 icon_shown || fail "no icon"
    icon=$(xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null | head -n 1)
  else
    sleep 1
  fi
}

# Settings from the icon (a left click).
open_settings_from_icon() {
  xdotool mousemove --window "$icon" 10 10 click 1
  wait_until 50 dialog_open || fail "no Settings dialog"
  settings=$(settings_dialog)
  wait_until 50 is_normal "$settings"
}

# Settings from a second start while the first instance's icon is hidden; sets $second.
open_settings_from_second_start() {
  "$program" 2>"$case_dir/second.err" &
  second=$!
  pids="$pids $second"
  wait_until 100 dialog_open || fail "no Settings dialog"
  settings=$(settings_dialog)
  wait_until 50 is_normal "$settings"
}

window_shown() { [ -n "$(find_window "$1")" ]; }
about_open() { window_shown 'About\.\.\.$'; }
# About... from Settings: the last button of the last row, a click near the dialog's
# bottom right; sets $about.
open_about_from_settings() {
  geometry=$(xdotool getwindowgeometry "$settings" | sed -n 's/.*Geometry: //p')
  click_in "$settings" $((${geometry%x*} - 36)) $((${geometry#*x} - 14))
  wait_until 50 about_open || fail "About... did not open"
  about=$(find_window 'About\.\.\.$')
}

# openbox iconifies a modal dialog when asked; a manager that refuses (icewm) leaves it
# on the screen, which is as good.
iconified_or_refused() {
  if ! wait_until 30 is_iconic "$1"; then
    [ -n "${X11_TEST_WM:-}" ] || fail "openbox did not iconify the dialog"
    echo "note: ${X11_TEST_WM:-openbox} does not iconify a modal dialog" >&2
  fi
}

# Settings iconified, then a start (the WHICH start, in the messages) that ends with 0 and
# brings Settings back, active and focused.
#   settings_back_at_a_start WHICH
settings_back_at_a_start() {
  xdotool windowminimize "$settings"
  iconified_or_refused "$settings"
  timeout 10 "$program" 2>"$case_dir/$1.err"
  status=$?
  [ $status -eq 0 ] || fail "the $1 start ended with $status"
  wait_until 30 is_normal "$settings" || fail "Settings is still $(wm_state "$settings")"
  wait_until 30 is_active_and_focused "$settings" || fail "Settings is not active and focused"
}

# A click on a point of a window, in its own coordinates.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# The modal dialog over Settings is active and focused, stays so when Settings is
# clicked or activated, and Escape then closes it.
check_modal_over_settings() {
  what=$1
  modal=$2
  wait_until 50 is_active_and_focused "$modal" || fail "$what is not active and focused"
  # (Some managers keep _NET_WM_STATE to the states they know.)
  [ -n "${X11_TEST_WM:-}" ] || xprop -id "$modal" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL ||
    fail "$what is not marked modal"
  xprop -id "$modal" WM_TRANSIENT_FOR | grep -q "window id" || fail "$what is transient for nothing"
  # A click on the visible part of Settings (its top left corner, under no other window).
  click_in "$settings" 8 8
  sleep 0.5
  is_active_and_focused "$modal" ||
    fail "after a click on Settings, $(active) is active and $(focused) focused, not $what ($modal)"
  # The window manager asked to activate Settings (as a taskbar would).
  xdotool windowactivate "$settings" 2>/dev/null
  sleep 0.5
  is_active_and_focused "$modal" ||
    fail "after Settings was activated, $(active) is active and $(focused) focused, not $what ($modal)"
  # The input focus put on Settings directly, past the manager.
  xdotool windowfocus "$settings" 2>/dev/null
  sleep 0.5
  is_active_and_focused "$modal" ||
    fail "after the focus was put on Settings, $(active) is active and $(focused) focused, not $what ($modal)"
  # The keyboard reaches the modal dialog.
  xdotool key Escape
  wait_until 30 gone "$modal" || fail "Escape did not close $what"
}

# --- cases ------------------------------------------------------------------------

if [ "${X11_TEST_DPI:-96}" = 192 ]; then
  begin "Settings at 192 dpi on a 1024x768 screen lies wholly inside the screen"
  printf '[Icon]\nHideIcon=Yes\n' >"$ini"
  start_first
  open_settings_from_second_start
  sleep 0.3
  # The frame the manager drew, and the screen.
  frame=$(xwininfo -id "$settings" -frame)
  x=$(echo "$frame" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(echo "$frame" | sed -n 's/.*Absolute upper-left Y: *//p')
  width=$(echo "$frame" | sed -n 's/.*Width: *//p')
  height=$(echo "$frame" | sed -n 's/.*Height: *//p')
  screen=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\).*/\1/p')
  [ "$screen" = 1024x768 ] || fail "the screen is $screen, not 1024x768"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 1024 ] && [ $((y + height)) -le 768 ] ||
    fail "Settings with its frame spans ${width}x$height at $x,$y: not inside 1024x768"
  # Its last row of buttons takes a click: Cancel ends the dialog.
  wait_until 20 is_active_and_focused "$settings"
  xdotool key Escape
  wait_until 50 sh -c "! kill -0 $second 2>/dev/null" || fail "Escape did not end the dialog"
  end
else
  begin "About over Settings keeps the keyboard when Settings is clicked or activated"
  start_first
  [ -n "$icon" ] || fail "no icon"
  open_settings_from_icon
  open_about_from_settings
  [ -n "$about" ] && check_modal_over_settings "About" "$about"
  # About's Escape leads to Help; close it too.
  help=$(find_window 'Help')
  [ -n "$help" ] && wmctrl -i -c "$help"
  end

  begin "a click on the icon under its About box activates About"
  xterm -T other -e sleep 120 &
  pids="$pids $!"
  other=$(window_named '^other$') || fail "no xterm window 10 s after its start"
  wait_until 50 is_normal "$other"
  start_first
  xdotool mousemove --window "$icon" 10 10 click 3
  sleep 0.5
  xdotool key a  # the menu's "About Horlogix..."
  wait_until 50 about_open || fail "About... did not open from the menu"
  about=$(find_window 'About\.\.\.$')
  xdotool windowactivate --sync "$other" >/dev/null 2>&1
  wait_until 20 is_active_and_focused "$other" || fail "the xterm did not become active"
  xdotool mousemove --window "$icon" 10 10 click 1
  wait_until 20 is_active_and_focused "$about" ||
    fail "after a click on the icon, $(active) is active and $(focused) focused, not About ($about)"
  xdotool key Escape
  wait_until 30 gone "$about" || fail "Escape did not close About"
  help=$(find_window 'Help')
  [ -n "$help" ] && wmctrl -i -c "$help"
  end

  begin "the file picker over Settings keeps the keyboard when Settings is clicked or activated"
  start_first
  open_settings_from_icon
  wait_until 20 is_active_and_focused "$settings"
  # "Use User-Defined Sounds", then the hourly file's button (places in the dialog as its
  # template lays them out at 96 dpi).
  click_in "$settings" 225 205
  sleep 0.3
  click_in "$settings" 283 256
  wait_until 50 window_shown 'Sound Filename$'
  picker=$(find_window 'Sound Filename$')
  if [ -z "$picker" ]; then
    fail "the file picker did not open"
  else
    check_modal_over_settings "the file picker" "$picker"
  fi
  end
fi

if [ "${X11_TEST_DPI:-96}" != 192 ]; then
  begin "an iconified Settings of the first instance comes back at the next start"
  start_first
  open_settings_from_icon
  settings_back_at_a_start later
  # With About over it, the manager iconifies both; both come back, About on top.
  sleep 0.5
  open_about_from_settings
  xdotool windowminimize "$settings"
  iconified_or_refused "$settings"
  timeout 10 "$program" 2>>"$case_dir/later.err"
  wait_until 30 is_normal "$settings" || fail "Settings under About is still $(wm_state "$settings")"
  wait_until 30 is_normal "$about" || fail "About is still $(wm_state "$about")"
  wait_until 30 is_active_and_focused "$about" || fail "About is not active and focused"
  end

  begin "an iconified Settings of a second instance comes back at a third start"
  printf '[Icon]\nHideIcon=Yes\n' >"$ini"
  start_first
  open_settings_from_second_start
  settings_back_at_a_start third
  alive "$second" || fail "the second instance ended"
  end
fi

finish "dialog desktop tests passed"
