#!/bin/sh
# Runs the X11 backend's tests on a private Xvfb server managed by openbox.
# Usage: run-x11-tests.sh TEST-BINARY [gtest arguments...]
# Exits 77 (skipped) when Xvfb or openbox is not installed.
# X11_TEST_SCREEN (WxHxD, default 1024x768x24) and X11_TEST_DPI (set as the server's
# resolution and as the desktop's Xft.dpi resource) make a high-density screen.
set -u
test_binary=$1
shift

for tool in Xvfb "${X11_TEST_WM:-openbox}" xdotool xprop xwininfo xmessage wmctrl xterm import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed; the real-desktop tests need Xvfb, openbox, xdotool, x11-utils, wmctrl, xterm and imagemagick" >&2
    exit 77
  fi
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=desktop-lib.sh
. "$here/desktop-lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/horlogix-x11-test.XXXXXX") || exit 1
xvfb_pid=
openbox_pid=
cleanup() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display itself and writes its number to fd 5.
dpi_options=
if [ -n "${X11_TEST_DPI:-}" ]; then
  if ! command -v xrdb >/dev/null 2>&1; then
    echo "SKIP: xrdb is not installed; the high-density test needs x11-xserver-utils" >&2
    exit 77
  fi
  dpi_options="-dpi $X11_TEST_DPI"
fi
# The server and the manager are started together, up to three times: on a busy machine
# a manager now and then fails to reach a server that has just said it is ready
# ("Failed to open the display"), which is the test bed failing, not the program.
start_desktop() {
  # shellcheck disable=SC2086 # the options are words
  start_xvfb "$work" $dpi_options -screen 0 "${X11_TEST_SCREEN:-1024x768x24}" || return 1
  # X11_TEST_WM names another window manager to run instead (a test of what must hold
  # under every manager); it must be installed.
  ${X11_TEST_WM:-openbox --sm-disable} >"$work/openbox.log" 2>&1 &
  openbox_pid=$!
  if ! sh "$here/wait-for-wm.sh" 15; then
    echo "the window manager (${X11_TEST_WM:-openbox}) did not start managing windows on $DISPLAY:" >&2
    cat "$work/openbox.log" >&2
    kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    openbox_pid=
    xvfb_pid=
    return 1
  fi
}
# The tests must not depend on the user's X settings or shell prompt.
HOME=$work
export HOME
attempt=1
until start_desktop; do
  attempt=$((attempt + 1))
  if [ $attempt -gt 3 ]; then
    echo "no desktop could be started for the tests in three tries; see the messages above" >&2
    exit 1
  fi
  echo "starting the test desktop again (try $attempt of 3)" >&2
done

# After openbox is up: a server with no client left resets and forgets its resources.
if [ -n "${X11_TEST_DPI:-}" ]; then
  printf 'Xft.dpi:\t%s\n' "$X11_TEST_DPI" | xrdb -nocpp -merge || exit 1
fi

TMPDIR=$work "$test_binary" "$@"
