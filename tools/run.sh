#!/usr/bin/env bash
# Builds the program and runs it on your X desktop. Without a display, it runs the
# program on the simulated desktop instead, through the scenario runner and an example
# script, and writes a picture of the icon to horlogix-icon.png in the build directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
BUILD_DIR="$build_dir" "$top/tools/build.sh"

if [ -n "${DISPLAY:-}" ] && [ -x "$build_dir/horlogix" ]; then
  exec "$build_dir/horlogix" "$@"
fi
echo "No X display (DISPLAY is unset): running the program on the simulated desktop."
picture=$build_dir/horlogix-icon.png
"$build_dir/horlogix-sim" --png "$picture" "$top/tools/example.scn"
echo "The icon as it was at the end of the example: $picture"
