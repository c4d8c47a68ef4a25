#!/bin/sh
# The reminder box on a 1024 x 768 screen at 192 dpi (run-x11-tests.sh with X11_TEST_DPI=192
# and X11_TEST_SCREEN=1024x768x24): a 128-character reminder wraps within five eighths of
# the screen's width, and the box with the window manager's frame lies inside the screen. The program's clock is set (libfaketime)
# to a few seconds before the alarm, so the box comes at once. REMINDER_BOX_SCREENSHOT=FILE
# keeps a screenshot of the box.
# Usage: reminder-box-tests.sh HORLOGIX-BINARY
set -u
program=$1
faketime_library=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
if [ ! -f "$faketime_library" ]; then
  echo "FAIL: $faketime_library is missing: install faketime (tools/setup-deps.sh)" >&2
  exit 1
fi
# shellcheck source=desktop-lib.sh
. "$(dirname "$0")/desktop-lib.sh"
new_case "the reminder box" reminder
dir=$case_dir
reminder="Call the dentist back before noon, then bring the blue folder with the contracts to Anna's office on the 3rd floor. Bring coffee"
cat >"$ini" <<INI
[Sound]
EnableHourlyChimes=No
EnableAlarmChimes=Yes
InternalSounds=No
[Alarm]
AlarmTime=12:00
ReminderText=$reminder
INI
# The fake clock starts at 11:59:57 today and runs on from there. A sanitized build needs
# its runtime first among the preloaded libraries.
start="$(date +%Y-%m-%d) 11:59:57"
preload=$faketime_library
asan=$(ldd "$program" | awk '/libasan/ {print $3}')
[ -n "$asan" ] && preload="$asan $faketime_library"
LD_PRELOAD=$preload FAKETIME="@$start" FAKETIME_DONT_RESET=1 "$program" 2>"$dir/stderr" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

box_shown() { box=$(find_window '^(12:00 - )?This is a reminder!$'); [ -n "$box" ]; }
if ! wait_until 150 box_shown; then
  echo "FAIL: no reminder box within 15 seconds; the program said:" >&2
  cat "$dir/stderr" >&2
  exit 1
fi
sleep 0.5  # framed and painted
import -window root "$dir/screen.png"
cp "$dir/screen.png" "${REMINDER_BOX_SCREENSHOT:-/dev/null}" 2>/dev/null

# The frame openbox puts around it: the box's outermost ancestor below the root.
frame=$box
while :; do
  parent=$(xwininfo -children -id "$frame" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  [ "$parent" = "$root" ] && break
  frame=$parent
done
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
set -- $(geometry "$frame")
x=$1 y=$2 w=$3 h=$4
set -- $(geometry "$box")
box_w=$3 box_h=$4
failures=0
echo "reminder box ${box_w}x${box_h}, framed ${w}x${h} at $x,$y on 1024x768"
if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt 1024 ] || [ $((y + h)) -gt 768 ]; then
  echo "FAIL: the framed box ${w}x${h}+$x+$y runs off the 1024x768 screen" >&2
  failures=1
fi
# Five eighths of 1024 device pixels, the box's own frame included (its client area is
# narrower by that frame). The reminder on one line is wider than that at any factor
# (about 790 pixels at 1, twice that at 2; the program lowers the factor to 1 when its
# largest dialog would not fit the screen), so a box this narrow has wrapped it.
if [ "$box_w" -gt 640 ]; then
  echo "FAIL: the box is $box_w pixels wide, more than five eighths of the screen (640)" >&2
  failures=1
fi
[ $failures -eq 0 ] && echo "PASS: the reminder box wraps and lies inside the screen"
exit $failures
