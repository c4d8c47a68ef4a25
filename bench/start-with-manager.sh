#!/bin/sh
# Time from start to the icon viewable when the program and the window manager are
# started in the same moment, each run on a new Xvfb: median and worst of RUNS runs
# (default 20) per manager. Usage: bench/start-with-manager.sh [BUILD_DIR] [MANAGER...]
# (default managers: openbox metacity fluxbox). Uses the desktop test's own measurement.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
managers=${*:-openbox metacity fluxbox}
for manager in $managers; do
  if ! command -v "$manager" >/dev/null 2>&1; then
    echo "$manager: not installed (tools/setup-deps.sh installs it)"
    continue
  fi
  X11_TEST_TOGETHER_WM=$manager X11_TEST_TOGETHER_RUNS=${RUNS:-20} \
    HORLOGIX_BINARY="$build/horlogix" "$build/tests/x11/x11_window_manager_test" \
    --gtest_filter='StartedWithTheManager.*' | grep -E 'start to icon viewable|FAILED  \]' || true
done
