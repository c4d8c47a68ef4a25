#!/usr/bin/env bash
# Takes the README's pictures on a private Xvfb + openbox desktop with an xterm: the icon
# on the desktop, a decorated title bar, the icon's menu, and every dialog that opens
# from the menu (the About box, the Settings dialog) once it exists. Writes
# docs/images/*.png; rerun it whenever the look changes. Installs what it needs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
images=$top/docs/images
convert=/usr/bin/convert  # /usr/local/bin/convert may be a stand-in on some machines

"$top/tools/setup-deps.sh" x11-xserver-utils
BUILD_DIR="$build_dir" "$top/tools/build.sh" horlogix >/dev/null
mkdir -p "$images"

# shellcheck source=../tests/x11/desktop-lib.sh
. "$top/tests/x11/desktop-lib.sh"
work=$(mktemp -d)
pids=()
cleanup() {
  # Newest first: the clients end before the X server they talk to.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A desktop of its own: Xvfb with the options given, managed by openbox.
start_desktop() {
  start_xvfb "$work" "$@" || exit 1
  pids+=("$xvfb_pid")
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  sh "$top/tests/x11/wait-for-wm.sh" 15 || exit 1
}

mkdir -m 700 "$work/runtime" "$work/config"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
unset WAYLAND_DISPLAY
# The title shows every figure, so the picture explains them all. The icon stands where
# the dialogs centred over it fit on the screen (below the terminal, left of centre).
cat >"$work/config/horlogix.ini" <<'INI'
[Display]
ShowFreeMemory=Yes
ShowFreeResources=Yes
ShowCurrentTime=Yes
[Icon]
X=300
Y=420
INI

start_desktop -screen 0 1024x768x24
xsetroot -solid '#3a6e8f'

xterm -geometry 64x12+150+120 -T notes.txt -e sleep 1000000 &
pids+=($!)
terminal=$(xdotool search --sync --onlyvisible --class XTerm | head -1)
until xprop -id "$terminal" WM_STATE 2>/dev/null | grep -q Normal; do sleep 0.05; done
xdotool windowactivate --sync "$terminal"

"$build_dir/horlogix" &
pids+=($!)
icon=$(xdotool search --sync --onlyvisible --class horlogix | head -1)
sleep 2.5  # a few ticks: figures painted, caption and title set

# geometry WINDOW -> "X Y W H" of the window with its frame (_NET_FRAME_EXTENTS), if any
geometry() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
  xwininfo -id "$1" | awk -v extents="${extents:-0 0 0 0}" '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { split(extents, e, " "); print x - e[1], y - e[3], w + e[1] + e[2], h + e[3] + e[4] }'
}
# shoot FILE X Y W H: that part of the screen, kept within it
shoot() {
  import -window root "$work/screen.png"
  "$convert" "$work/screen.png" -crop "$4x$5+$(( $2 < 0 ? 0 : $2 ))+$(( $3 < 0 ? 0 : $3 ))" +repage "$images/$1"
  echo "wrote docs/images/$1"
}
# The viewable windows of ours other than the icon (a popup, a dialog), newest last.
our_other_windows() { xdotool search --onlyvisible --class horlogix 2>/dev/null | grep -vx "$icon" || true; }

read -r ix iy iw ih < <(geometry "$icon")
shoot desktop-icon.png $((ix - 40)) $((iy - 30)) $((iw + 80)) $((ih + 50))

read -r tx ty tw _ < <(geometry "$terminal")
shoot title-bar.png "$tx" "$ty" "$tw" 48

# The icon's menu: a right click on the icon.
xdotool mousemove $((ix + iw / 2)) $((iy + 16)) click 3
sleep 0.5
popup=$(our_other_windows | tail -1)
if [ -n "$popup" ]; then
  read -r px py pw ph < <(geometry "$popup")
  left=$(( px < ix ? px : ix )) upper=$(( py < iy ? py : iy ))
  right=$(( px + pw > ix + iw ? px + pw : ix + iw )) lower=$(( py + ph > iy + ih ? py + ph : iy + ih ))
  shoot icon-menu.png $((left - 10)) $((upper - 10)) $((right - left + 20)) $((lower - upper + 20))
  xdotool mousemove 1000 20 click 1  # a click outside closes the menu
  sleep 0.3
else
  echo "no menu opened on a right click: docs/images/icon-menu.png not taken" >&2
fi

# Closes every window of ours but the icon and the menu, newest first (Escape in the
# About box leads on to Help, which then needs its own Escape).
close_dialogs() {
  local box
  for _ in 1 2 3 4; do
    sleep 0.5  # a dialog that leads on to another one is replaced by it meanwhile
    box=$(our_other_windows | tail -1)
    [ -n "$box" ] || return 0
    xdotool windowactivate --sync "$box" key Escape >/dev/null 2>&1 || true
    sleep 0.5
  done
}
# shoot_newest FILE NAME [EXCEPT]: the newest window of ours (other than EXCEPT), with its
# frame; says so when there is none.
shoot_newest() {
  local box
  box=$(our_other_windows | grep -vx "${3:-none}" | tail -1 || true)
  if [ -z "$box" ]; then
    echo "the program has no $2 yet: docs/images/$1 not taken" >&2
    return 1
  fi
  read -r bx by bw bh < <(geometry "$box")
  shoot "$1" "$bx" "$by" "$bw" "$bh"
}

# A dialog from the menu: open the menu, click the item of row INDEX (rows are 20 pixels
# under a 3-pixel frame; the separator comes after Move), shoot what opens.
dialog() {  # FILE INDEX NAME
  xdotool mousemove $((ix + iw / 2)) $((iy + 16)) click 3
  local menu=
  for _ in $(seq 30); do  # a busy machine may take a while to map it
    sleep 0.1
    menu=$(our_other_windows | tail -1)
    [ -n "$menu" ] && break
  done
  [ -n "$menu" ] || { echo "no menu: $3 not taken" >&2; return 1; }
  sleep 0.3
  read -r px py _ _ < <(geometry "$menu")
  xdotool mousemove $((px + 40)) $((py + 3 + $2 * 20 + 10)) click 1
  sleep 1
  if ! shoot_newest "$1" "$3" "$menu"; then
    xdotool mousemove 1000 20 click 1  # closes the menu if the click missed the item
    sleep 0.3
    return 1
  fi
}
# The About box, then its "Help" button (Escape acts as it) for the Help dialog.
if dialog about-box.png 4 "About box"; then
  about=$(our_other_windows | tail -1)
  xdotool windowactivate --sync "$about" key Escape >/dev/null 2>&1 || true
  sleep 1
  shoot_newest help-dialog.png "Help dialog" "$about" || true
fi
close_dialogs
dialog settings-dialog.png 0 "Settings dialog" || true
close_dialogs

# The icon on a 192-dpi screen (Xft.dpi 192): a second desktop of twice the pixels, where
# the program draws everything at twice the size.
kill "${pids[@]}" 2>/dev/null || true
wait 2>/dev/null || true
pids=()
start_desktop -dpi 192 -screen 0 2048x1536x24
# Only now: a server with no client left forgets its resources.
printf 'Xft.dpi:\t192\n' | xrdb -nocpp -merge
xsetroot -solid '#3a6e8f'
"$build_dir/horlogix" &
pids+=($!)
icon=$(xdotool search --sync --onlyvisible --class horlogix | head -1)
sleep 2.5
read -r ix iy iw ih < <(geometry "$icon")
shoot desktop-icon-192dpi.png $((ix - 80)) $((iy - 60)) $((iw + 160)) $((ih + 100))
