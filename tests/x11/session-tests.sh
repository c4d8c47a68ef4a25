#!/bin/sh
# Several instances of the real program on one X server (run-x11-tests.sh starts Xvfb
# and openbox and sets DISPLAY=:N). Each instance is its own process; what they shared is
# read from the settings file, the windows on the server and the session's trace of class
# word writes (HORLOGIX_SESSION_TRACE).
# Usage: session-tests.sh HORLOGIX-BINARY
set -u
program=$1
display_number=${DISPLAY#:}
# shellcheck source=desktop-lib.sh
. "$(dirname "$0")/desktop-lib.sh"

visible_icons() { xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null | wc -l; }
no_visible_icon() { [ "$(visible_icons)" -eq 0 ]; }
one_visible_icon() { [ "$(visible_icons)" -eq 1 ]; }

# A fresh settings directory, runtime directory and trace for each case.
begin() {
  new_case "$1" session
  HORLOGIX_SESSION_TRACE=$case_dir/trace
  export HORLOGIX_SESSION_TRACE
  first=
}

end() {
  stop_started
  wait_until 50 no_visible_icon || fail "windows of the program are left on the server"
}

# The first instance, once its timer runs and it has published its window.
start_first() {
  DISPLAY=${1:-$DISPLAY} "$program" 2>"$case_dir/first.err" &
  first=$!
  pids="$pids $first"
  wait_until 50 grep -q "^$first .* word 2 " "$case_dir/trace" 2>/dev/null ||
    fail "the first instance did not publish its window"
}

# A later start, bounded in time; sets $later_status.
start_later() {
  DISPLAY=${1:-$DISPLAY} timeout 10 "$program" 2>>"$case_dir/later.err"
  later_status=$?
}

# A later start left running in the background (its Settings dialog open); sets $later.
start_later_in_background() {
  "$program" 2>>"$case_dir/later.err" &
  later=$!
  pids="$pids $later"
}

# COUNT starts at once in the background, their stderr added to FILE; sets $at_once.
#   start_at_once COUNT FILE
start_at_once() {
  at_once=
  i=0
  while [ $i -lt "$1" ]; do
    "$program" 2>>"$2" &
    at_once="$at_once $!"
    pids="$pids $!"
    i=$((i + 1))
  done
}
# How many of those still run.
running_count() {
  count=0
  for pid in $at_once; do alive "$pid" && count=$((count + 1)); done
  echo $count
}
one_left() { [ "$(running_count)" -eq 1 ]; }

# The window manager's close: the dialog ends as by "Cancel".
cancel_dialog() { wmctrl -i -c "$(settings_dialog)"; }

# Waits up to 10 s for the process to end; sets $ended_status (124: it did not end).
wait_end() {
  tries=0
  while alive "$1" && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if alive "$1"; then
    ended_status=124
  else
    wait "$1"
    ended_status=$?
  fi
}

write_settings() {
  printf '[Icon]\nHideIcon=%s\n[Display]\nShowCurrentTime=%s\nShowFreeMemory=%s\n' "$1" "$2" "$3" >"$ini"
}

# --- cases ------------------------------------------------------------------------

begin "DISPLAY=:N, :N.0 and unix:N are one session"
write_settings No Yes No
start_first ":$display_number"
wait_until 50 one_visible_icon || fail "the first instance shows no icon"
for spelling in "unix:$display_number" ":$display_number.0"; do
  start_later "$spelling"
  [ "$later_status" -eq 0 ] || fail "a later start on $spelling ended with $later_status"
done
alive "$first" || fail "the first instance ended"
sleep 1.2
one_visible_icon || fail "$(visible_icons) icons after two later starts; one expected"
[ "$(grep -c " word 0 " "$case_dir/trace")" -eq 1 ] || fail "more than one instance published itself as the first"
# Another program file cannot take over the class: it says so and ends.
cp "$program" "$case_dir/other-build"
timeout 10 "$case_dir/other-build" 2>"$case_dir/other.err"
other_status=$?
[ $other_status -eq 1 ] || fail "another build as a later instance ended with $other_status"
grep -q "started from another build" "$case_dir/other.err" || fail "no clear message: $(cat "$case_dir/other.err")"
alive "$first" || fail "the first instance ended"
end

begin "ten starts at once with no instance running make exactly one first instance"
write_settings No Yes No
start_at_once 10 "$case_dir/starts.err"
# The nine later ones end once they have met the first; under load that takes a while.
wait_until 150 one_left || fail "$(running_count) of 10 instances run; one expected"
[ "$(grep -c " word 0 " "$case_dir/trace")" -eq 1 ] || fail "$(grep -c " word 0 " "$case_dir/trace") instances published themselves as the first"
wait_until 30 one_visible_icon || fail "$(visible_icons) icons; one expected"
end

begin "a start with HideIcon Yes and no other instance is a hidden first instance"
write_settings Yes Yes No
start_first
sleep 1.2
alive "$first" || fail "it ended"
no_visible_icon || fail "a window of the program is visible"
end

begin "Cancel in the second instance saves what it loaded and the first reloads"
xterm -T notes -e sh -c 'sleep 120' &
xterm_pid=$!
pids="$pids $xterm_pid"
notes=
notes=$(window_named '^notes$') || fail "no xterm window 10 s after its start"
wait_until 100 sh -c "xprop -id $notes WM_STATE 2>/dev/null | grep -q Normal"
xdotool windowactivate --sync "$notes" >/dev/null 2>&1
write_settings Yes Yes No
start_first
title() { xprop -id "$notes" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME([A-Z_]*) = "\(.*\)"$/\1/p'; }
clock_in_title() { title | grep -q '^[0-9]*[0-9]:[0-9][0-9] - notes$'; }
wait_until 30 clock_in_title || fail "the first instance does not decorate the active window: '$(title)'"
# The file changes behind the first instance; "no" loads as off and is saved as "No".
write_settings Yes no Yes
start_later_in_background
wait_until 100 dialog_open || fail "the second instance opened no Settings dialog"
wait_until 20 grep -q "^$later .* word 2 0 1" "$case_dir/trace" || fail "the guard is not held"
# A third start meanwhile ends at once, without a dialog and without touching the guard.
"$program" 2>>"$case_dir/later.err" &
third=$!
wait_end "$third"
[ "$ended_status" -eq 0 ] || fail "the third start ended with $ended_status"
grep -q "^$third " "$case_dir/trace" && fail "the third start wrote a class word"
[ "$(xdotool search --onlyvisible --name 'Settings\.\.\.$' | wc -l)" -eq 1 ] || fail "more than one Settings dialog"
grep -q '^ShowCurrentTime=no$' "$ini" || fail "something saved while the dialog was open"
cancel_dialog
wait_end "$later"
[ "$ended_status" -eq 0 ] || fail "the second instance ended with $ended_status"
grep -q '^ShowCurrentTime=No$' "$ini" || fail "the second instance did not save what it loaded"
grep -q '^AlarmTime=' "$ini" || fail "the saved file is not complete"
memory_in_title() { title | grep -q '^[0-9.]*[0-9][kMG] - notes$'; }
# The title follows the reloaded settings at its next refresh (memory changes, or minute).
wait_until 700 memory_in_title || fail "the first instance did not reload: '$(title)'"
alive "$first" || fail "the first instance ended"
no_visible_icon || fail "the icon came back although the file still hides it"
[ "$(grep "^$later " "$case_dir/trace" | cut -d' ' -f3-)" = "word 2 0 1
word 2 1 0" ] || fail "the second instance's guard writes: $(grep "^$later " "$case_dir/trace")"
end

begin "whatever way a second instance's dialog ends, the next start opens Settings"
write_settings Yes Yes No
start_first
# Each road out, then a new start: its dialog must open and stay open (a key left held
# down on the server by the previous road repeats into every new window).
for road in synthetic-escape close-button sigterm kill-9 synthetic-escape; do
  start_later_in_background
  wait_until 100 dialog_open || { fail "$road: the second instance opened no Settings dialog"; break; }
  sleep 1
  dialog=$(settings_dialog)
  [ -n "$dialog" ] || { fail "$road: the Settings dialog closed by itself"; break; }
  # A key held since before the dialog came up does not act on it; once released, it
  # does again.
  xdotool keyup Escape
  case $road in
    synthetic-escape)
      # xdotool presses the key through the server (the window has the focus) and sends
      # its release to the window the press destroyed: the key stays down on the server.
      xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
      xdotool key --window "$dialog" Escape >/dev/null 2>&1 ;;
    close-button) wmctrl -i -c "$dialog" ;;
    sigterm) kill -TERM "$later" ;;
    kill-9) kill -9 "$later" ;;
  esac
  wait_end "$later"
  [ "$ended_status" -eq 124 ] && fail "$road: the second instance did not end"
  alive "$first" || fail "$road: the first instance ended"
done
# The last road left the guard free: one more start holds the dialog, for good.
start_later_in_background
wait_until 100 dialog_open || fail "no Settings dialog after the last road"
sleep 1.5
dialog_open || fail "the last Settings dialog closed by itself"
cancel_dialog
wait_end "$later"
[ "$ended_status" -eq 0 ] || fail "the last second instance ended with $ended_status"
xdotool keyup Escape
end

begin "the first instance killed with -9 while a second instance's dialog is open"
write_settings Yes no No
start_first
start_later_in_background
wait_until 100 dialog_open || fail "the second instance opened no Settings dialog"
kill -9 "$first"
wait "$first" 2>/dev/null
cancel_dialog
wait_end "$later"
[ "$ended_status" -eq 0 ] || fail "the second instance ended with $ended_status once the first was gone"
grep -q '^ShowCurrentTime=No$' "$ini" || fail "the second instance did not save"
"$program" 2>"$case_dir/next.err" &
next=$!
pids="$pids $next"
wait_until 100 grep -q "^$next .* word 0 0 " "$case_dir/trace" ||
  fail "the next first instance did not find the words at zero"
sleep 0.5
alive "$next" || fail "the next start did not run as the first instance"
no_visible_icon || fail "the next first instance shows a window with HideIcon Yes"
end

begin "twenty later starts at once against a hidden first instance"
write_settings Yes Yes No
start_first
cp "$ini" "$case_dir/before.ini"
start_at_once 20 "$case_dir/later.err"
# One holds the dialog, the others end at once.
wait_until 150 one_left || fail "$(running_count) later instances still run; one expected"
wait_until 50 dialog_open || fail "no Settings dialog is open"
[ "$(xdotool search --onlyvisible --name 'Settings\.\.\.$' | wc -l)" -eq 1 ] || fail "more than one Settings dialog"
cancel_dialog
ended=0
for pid in $at_once; do
  wait_end "$pid"
  [ "$ended_status" -eq 0 ] && ended=$((ended + 1))
done
[ $ended -eq 20 ] || fail "only $ended of 20 later instances ended with 0"
alive "$first" || fail "the first instance ended"
# The guard word's writes, in the order the session's lock gave them: never set while
# set, and always freed by the instance that set it.
awk -v first="$first" '
  $3 == "word" && $4 == 2 && $1 != first {
    if ($6 == 1) { if (holder != "" || $5 != 0) { print "guard taken by " $1 " while held by " holder; bad = 1 } holder = $1; held++ }
    else { if (holder != $1) { print "guard freed by " $1 " while held by " holder; bad = 1 } holder = "" }
  }
  END { if (holder != "") { print "guard left held by " holder; bad = 1 } if (held == 0) { print "nobody held the guard"; bad = 1 } exit bad }
' "$case_dir/trace" >"$case_dir/guard.txt" || fail "$(cat "$case_dir/guard.txt")"
for key in AlarmTime EnableAlarmChimes EnableHourlyChimes SoundCard InternalSounds HourlyWavFile \
    AlarmWavFile AlarmChimes HourlyChimes ShowFreeMemory ShowFreeResources ShowCurrentTime \
    Use12HourFormat ValueInit ValueType AlwaysOnTop HideIcon; do
  [ "$(grep -c "^$key=" "$ini")" -eq 1 ] || fail "the settings file has $(grep -c "^$key=" "$ini") lines of $key"
done
grep -v -e '^\[[A-Za-z ]*\]$' -e '^[A-Za-z0-9]*=.*$' -e '^$' "$ini" >"$case_dir/odd.txt" &&
  fail "lines the settings file should not have: $(cat "$case_dir/odd.txt")"
end

begin "a runtime directory open to others or owned by someone else is refused"
write_settings No Yes No
# Refused, the instance says why and runs on its own.
refused() {
  rm -f "$case_dir/refused.err"
  "$program" 2>"$case_dir/refused.err" &
  refused_pid=$!
  pids="$pids $refused_pid"
  wait_until 50 test -s "$case_dir/refused.err"
  grep -q "$1" "$case_dir/refused.err" || fail "no clear message: $(cat "$case_dir/refused.err")"
  sleep 0.5
  alive "$refused_pid" || fail "the refused instance did not run on its own"
  kill "$refused_pid"
  wait "$refused_pid" 2>/dev/null
  wait_until 50 no_visible_icon
}
chmod 777 "$XDG_RUNTIME_DIR"
refused "runtime directory is refused: $XDG_RUNTIME_DIR is open to other users (mode 777)"
ls "$XDG_RUNTIME_DIR" | grep -q . && fail "files were made in the refused directory"
if [ "$(id -u)" -eq 0 ]; then
  chmod 700 "$XDG_RUNTIME_DIR"
  chown 65534:65534 "$XDG_RUNTIME_DIR"
  refused "runtime directory is refused: $XDG_RUNTIME_DIR belongs to user 65534, not to user 0"
fi
end

finish "session tests passed"
