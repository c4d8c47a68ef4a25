#!/bin/sh
# The real program with a settings file it cannot keep (run-x11-tests.sh starts Xvfb and
# openbox and sets DISPLAY): a nearly full and a full disk (a small tmpfs mounted here;
# without the right to mount, a file size limit stands in for the full disk), and a
# FIFO in the file's place. Each failure is one line on stderr naming the file and the
# reason, the file is never left half written, and the program never blocks.
# Usage: settings-file-tests.sh HORLOGIX-BINARY
set -u
program=$1
failures=0
mounted=

fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
}
trap cleanup EXIT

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
icon_shown() { xdotool search --onlyvisible --class '^Horlogix$' >/dev/null 2>&1; }

begin() {
  case_name=$1
  case_dir=$(mktemp -d "$TMPDIR/settings.XXXXXX")
  mkdir -p "$case_dir/run"
  chmod 700 "$case_dir/run"
  XDG_CONFIG_HOME=$case_dir/config
  XDG_RUNTIME_DIR=$case_dir/run
  export XDG_CONFIG_HOME XDG_RUNTIME_DIR
  ini=$case_dir/config/horlogix.ini
}

start() {
  "$program" 2>"$case_dir/err" &
  pid=$!
  wait_until 50 icon_shown || fail "no icon"
}

stop() {
  kill -TERM "$pid"
  tries=0
  while alive "$pid" && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  if alive "$pid"; then
    fail "SIGTERM did not end the program"
    kill -9 "$pid"
  fi
  wait "$pid"
  status=$?
}

lines() { grep -c "$1" "$case_dir/err"; }

# A small file system for the settings directory: a tmpfs of 12 KB, else nothing.
small_disk() {
  mkdir -p "$XDG_CONFIG_HOME"
  if mount -t tmpfs -o size=12k,mode=0700 tmpfs "$XDG_CONFIG_HOME" 2>/dev/null; then
    mounted=$XDG_CONFIG_HOME
    return 0
  fi
  return 1
}

# Leaves $1 bytes free on the small disk.
fill_leaving() {
  rm -f "$XDG_CONFIG_HOME/fill"
  free=$(df -B1 --output=avail "$XDG_CONFIG_HOME" | tail -n 1 | tr -d ' ')
  if [ "$free" -gt "$1" ]; then
    head -c $((free - $1)) /dev/zero >"$XDG_CONFIG_HOME/fill"
  fi
}

# --- cases ------------------------------------------------------------------------

begin "a first start on a disk with 4 KB free writes the whole file"
if small_disk; then
  fill_leaving 4096
  start
  stop
  [ "$status" -eq 0 ] || fail "ended with $status"
  for key in AlarmTime EnableAlarmChimes AlarmChimes HourlyChimes ShowFreeMemory ShowFreeResources \
      ShowCurrentTime Use12HourFormat EnableHourlyChimes SoundCard InternalSounds HourlyWavFile \
      AlarmWavFile ValueInit ValueType AlwaysOnTop HideIcon; do
    grep -q "^$key=" "$ini" || fail "the file lacks $key: $(cat "$ini")"
  done
  [ -s "$case_dir/err" ] && fail "something was said: $(cat "$case_dir/err")"

  case_name="a full disk: a first start writes nothing and says so once"
  rm -f "$ini"
  fill_leaving 0
  start
  stop
  [ -e "$ini" ] && fail "a settings file was left: $(cat "$ini")"
  [ "$(lines "cannot save the settings to $ini: No space left on device")" -eq 1 ] ||
    fail "not one line naming the file and the reason: $(cat "$case_dir/err")"
  [ "$(wc -l <"$case_dir/err")" -eq 1 ] || fail "more was said: $(cat "$case_dir/err")"

  case_name="a full disk: changes at the end are refused, said once, the file kept"
  rm -f "$XDG_CONFIG_HOME/fill"
  printf '[Icon]\nHideIcon=No\n' >"$ini"
  cp "$ini" "$case_dir/before.ini"
  fill_leaving 0
  start
  stop
  cmp -s "$ini" "$case_dir/before.ini" || fail "the file changed: $(cat "$ini")"
  [ "$(lines "cannot save the settings to $ini: No space left on device")" -eq 1 ] ||
    fail "not one line naming the file and the reason: $(cat "$case_dir/err")"
  umount "$mounted" && mounted=
else
  # No right to mount: a file size limit makes the first start's file too large.
  echo "note: tmpfs cannot be mounted here; a file size limit stands in for the full disk" >&2
  mkdir -p "$XDG_CONFIG_HOME"
  # The limit holds for every file the program writes, its standard error too: that goes
  # through a FIFO, which no file size limit touches.
  mkfifo "$case_dir/err.fifo"
  cat "$case_dir/err.fifo" >"$case_dir/err" &
  reader=$!
  (ulimit -f 0 && exec "$program" 2>"$case_dir/err.fifo") &
  pid=$!
  wait_until 50 icon_shown || fail "no icon"
  stop
  wait "$reader"
  [ -e "$ini" ] && [ -s "$ini" ] && fail "a settings file was left: $(cat "$ini")"
  [ "$(lines "cannot save the settings to $ini: File too large")" -eq 1 ] ||
    fail "not one line naming the file and the reason: $(cat "$case_dir/err")"
fi

begin "a FIFO in the settings file's place never blocks, and is said once for reading and saving"
mkdir -p "$XDG_CONFIG_HOME"
mkfifo "$ini"
start
sleep 1
alive "$pid" || fail "the program ended"
stop
[ "$status" -eq 0 ] || fail "ended with $status"
[ -p "$ini" ] || fail "the FIFO was replaced"
[ "$(lines "cannot read the settings from $ini: it is a FIFO, not a settings file")" -eq 1 ] ||
  fail "not one reading line: $(cat "$case_dir/err")"
[ "$(lines "cannot save the settings to $ini: it is a FIFO, not a settings file")" -eq 1 ] ||
  fail "not one saving line: $(cat "$case_dir/err")"
[ "$(wc -l <"$case_dir/err")" -eq 2 ] || fail "more was said: $(cat "$case_dir/err")"

if [ $failures -eq 0 ]; then
  echo "settings file tests passed"
  exit 0
fi
exit 1
