#!/usr/bin/env bash
# Configures (once) and builds the project into a build directory.
#   BUILD_DIR   where to build (default: build)
#   SANITIZE=1  build with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
sanitize=OFF
[ "${SANITIZE:-0}" = 1 ] && sanitize=ON

"$top/tools/setup-deps.sh"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$top" -B "$build_dir" -G Ninja -DHORLOGIX_SANITIZE="$sanitize" >/dev/null
fi
ninja -C "$build_dir" "$@"
