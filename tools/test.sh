#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, scenario scripts, the sound device
# test and the desktop tests (which start their own Xvfb and window manager).
#   BUILD_DIR, SANITIZE=1 as for build.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
BUILD_DIR="$build_dir" "$top/tools/build.sh"
if [ "${SANITIZE:-0}" = 1 ]; then
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$top/tools/lsan-suppressions.txt"
fi
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
