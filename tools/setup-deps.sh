#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing; more
# package names may be given as arguments. Used by run.sh, test.sh and fuzz.sh; safe to
# run again (it installs nothing the second time). Without root, it installs through
# sudo; when it can do neither, it names the missing packages and the command to run.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libbenchmark-dev
  libx11-dev libx11-xcb-dev libxext-dev libfontconfig-dev libfreetype-dev fonts-liberation
  libharfbuzz-dev libfribidi-dev fonts-dejavu-core fonts-symbola
  libsndfile1-dev libasound2-dev alsa-utils libsystemd-dev dbus systemd trayer xfce4-panel xfconf
  xvfb xauth openbox xdotool wmctrl x11-utils x11-xserver-utils xterm imagemagick sox xclip faketime
  desktop-file-utils man-db dpkg-dev file lintian appstream
  # the window managers the desktop tests run against (tests/x11/wm-table.sh and
  # x11_window_manager_test.cpp)
  fluxbox icewm xfwm4 i3-wm awesome jwm fvwm twm herbstluftwm metacity
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

command=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
  sudo=(sudo)
else
  echo "error: these Debian packages are missing: ${missing[*]}" >&2
  echo "       this user can install nothing (not root, no sudo); as root, run:" >&2
  echo "       apt-get update && ${command[*]}" >&2
  exit 1
fi
echo "Installing missing packages${sudo:+ through sudo}: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${command[@]}" -qq
