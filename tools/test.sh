#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, scenario scripts, the sound device
# test and the desktop tests (which start their own Xvfb and window manager).
#   BUILD_DIR, SANITIZE=1 as for build.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
# Leaks inside system libraries that we cannot fix are listed, with why, in this file.
if [ "${SANITIZE:-0}" = 1 ] && [ -z "${LSAN_OPTIONS:-}" ]; then
  export LSAN_OPTIONS="suppressions=$top/tests/lsan-suppressions.txt:print_suppressions=0"
fi
BUILD_DIR="$build_dir" "$top/tools/build.sh"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
