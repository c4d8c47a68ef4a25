# Starting one window manager on a private Xvfb server, each with the start recipe it
# needs there, and waiting until it really manages windows. Sourced (bash) by wm-table.sh,
# which bench/wm-table-large.sh runs too.
#
#   wm_package NAME      the Debian package that holds NAME
#   wm_start NAME DIR    starts Xvfb and NAME (files, logs and HOME in DIR); sets DISPLAY,
#                        wm_xvfb_pid and wm_pid; returns non-zero with the reason on stderr
#   wm_stop              ends both

# shellcheck source=desktop-lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/desktop-lib.sh"

wm_package() {
  case $1 in
    i3) echo i3-wm ;;
    kwin_x11) echo kwin-x11 ;;
    *) echo "$1" ;;
  esac
}

# The manager's command line; the files it needs are written into $2.
wm_command() {
  name=$1
  dir=$2
  case $name in
    openbox) echo "openbox --sm-disable" ;;
    fluxbox) echo "fluxbox" ;;
    icewm) echo "icewm" ;;
    # xfwm4 reads its settings through xfconfd, which needs a session bus.
    # (NO_AT_BRIDGE keeps it from starting an accessibility bus that would outlive it.)
    xfwm4) echo "env NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=off --sm-client-disable" ;;
    i3)
      # A config of its own keeps i3 from asking for one with its first-run wizard.
      cat >"$dir/i3.config" <<'EOF'
# i3 config file (v4)
font pango:monospace 8
focus_follows_mouse no
EOF
      echo "i3 -c $dir/i3.config"
      ;;
    awesome)
      # The stock rc.lua wants a theme and widgets; a minimal one manages and focuses.
      cat >"$dir/awesome.lua" <<'EOF'
local awful = require("awful")
require("awful.autofocus")
awful.layout.layouts = { awful.layout.suit.floating }
awful.screen.connect_for_each_screen(function(s) awful.tag({ "1" }, s, awful.layout.layouts[1]) end)
awful.rules.rules = { { rule = {}, properties = { focus = awful.client.focus.filter,
  raise = true, screen = awful.screen.preferred, placement = awful.placement.no_overlap } } }
client.connect_signal("manage", function(c) if not awesome.startup then c:emit_signal(
  "request::activate", "manage", { raise = true }) end end)
EOF
      echo "awesome -c $dir/awesome.lua"
      ;;
    jwm) echo "jwm" ;;
    fvwm) echo "fvwm" ;;
    twm)
      # New windows placed at once, where they ask (the stock twm waits for a click).
      cat >"$dir/twmrc" <<'EOF'
RandomPlacement
UsePPosition "on"
NoGrabServer
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
EOF
      echo "twm -f $dir/twmrc"
      ;;
    herbstluftwm)
      printf '#!/bin/sh\nherbstclient set focus_follows_mouse 0\n' >"$dir/hlwm-autostart"
      chmod +x "$dir/hlwm-autostart"
      echo "herbstluftwm --autostart $dir/hlwm-autostart"
      ;;
    metacity) echo "metacity --replace" ;;
    marco) echo "marco --replace" ;;
    kwin_x11) echo "kwin_x11 --replace" ;;
    *) return 1 ;;
  esac
}

# Waits (up to 12 s) until the manager takes a probe window on: it gets WM_STATE or a
# parent other than the root. A manager that is just starting can drop a map request
# made in the same moment (the window then stays unmanaged for good), so a probe not
# taken on within 3 s is replaced by a new one.
wm_probe_taken() {
  probe=$(xdotool search --classname '^wmprobe$' 2>/dev/null | head -n1)
  [ -n "$probe" ] || return 1
  xprop -id "$probe" WM_STATE 2>/dev/null | grep -q 'window state' && return 0
  parent=$(xwininfo -children -id "$probe" 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  root=$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$parent" ] && [ "$parent" != "$root" ]
}

wm_wait_managing() {
  for _ in 1 2 3 4; do
    xmessage -name wmprobe -geometry +50+50 probe >/dev/null 2>&1 &
    probe_pid=$!
    taken=1
    for _ in $(seq 60); do
      if wm_probe_taken; then taken=0; break; fi
      sleep 0.05
    done
    kill "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
    if [ $taken = 0 ]; then
      # The probe's withdrawal is the manager's to see through before the next window.
      sleep 0.2
      return 0
    fi
  done
  return 1
}

wm_start() {
  name=$1
  dir=$2
  wm_xvfb_pid=
  wm_pid=
  command=$(wm_command "$name" "$dir") || { echo "no start recipe for $name" >&2; return 1; }
  start_xvfb "$dir" -screen 0 1024x768x24
  started=$?
  wm_xvfb_pid=$xvfb_pid
  [ $started = 0 ] || return 1
  # shellcheck disable=SC2086 # the command is words
  HOME=$dir XDG_CONFIG_HOME=$dir/config $command >"$dir/wm.log" 2>&1 &
  wm_pid=$!
  if ! wm_wait_managing; then
    echo "$name did not manage a probe window within 12 s; its log:" >&2
    tail -n 20 "$dir/wm.log" >&2
    return 1
  fi
}

# Some managers (fluxbox) outlive a SIGTERM for seconds: the server goes first, which
# ends every client of it.
wm_stop() {
  [ -n "${wm_xvfb_pid:-}" ] && kill "$wm_xvfb_pid" 2>/dev/null && wait "$wm_xvfb_pid" 2>/dev/null
  if [ -n "${wm_pid:-}" ]; then
    kill "$wm_pid" 2>/dev/null
    for _ in $(seq 20); do kill -0 "$wm_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  wm_pid=
  wm_xvfb_pid=
}
