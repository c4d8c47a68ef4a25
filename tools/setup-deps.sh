#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing; more
# package names may be given as arguments. Used by run.sh, test.sh and fuzz.sh; safe to
# run again (it installs nothing the second time).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libbenchmark-dev
  libx11-dev libxext-dev libfontconfig-dev libfreetype-dev fonts-liberation
  libsndfile1-dev libasound2-dev alsa-utils
  xvfb xauth openbox xdotool wmctrl x11-utils xterm imagemagick sox xclip
  metacity fvwm fluxbox
  desktop-file-utils man-db dpkg-dev file
  icewm jwm
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: these packages are missing and this user cannot install them: ${missing[*]}" >&2
  echo "       run this script as root, or install them with apt-get yourself." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
