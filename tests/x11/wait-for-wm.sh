#!/bin/sh
# Waits until the window manager on $DISPLAY really manages windows: a probe window of
# our own is mapped, and once the manager has framed it (WM_STATE set, parent no longer
# the root) it is destroyed again. The manager's check window on the root appears before
# the manager handles new windows, and a window mapped in between is never framed; a
# probe lost that way is replaced by a new one.
#   wait-for-wm.sh [SECONDS]   (default 15) exits 0 when managed, 1 when not in time
set -u
limit=${1:-15}
start=$(date +%s)
late() { [ $(( $(date +%s) - start )) -ge "$limit" ]; }

until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  late && { echo "no window manager took the screen $DISPLAY within $limit s" >&2; exit 1; }
  sleep 0.05
done

root=$(xwininfo -root 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
title=horlogix-wm-probe-$$
seen="no probe window"
probes=0
while :; do
  probes=$((probes + 1))
  xmessage -title "$title" -timeout 60 probe >/dev/null 2>&1 &
  probe=$!
  tries=0
  while [ "$tries" -lt 40 ]; do  # two seconds for each probe
    id=$(xwininfo -name "$title" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$id" ] && seen="probe $id without WM_STATE"
    if [ -n "$id" ] && xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; then
      parent=$(xwininfo -tree -id "$id" 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
      seen="probe $id with WM_STATE, parent $parent (root $root)"
      if [ -n "$parent" ] && [ "$parent" != "$root" ]; then
        kill "$probe" 2>/dev/null
        wait "$probe" 2>/dev/null
        exit 0
      fi
    fi
    tries=$((tries + 1))
    sleep 0.05
  done
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  if late; then
    echo "the window manager on $DISPLAY framed none of $probes probe windows within $limit s (last: $seen)" >&2
    exit 1
  fi
done
