#!/bin/bash
# The window-manager table of tests/x11/wm-table.sh under the two managers that pull in
# large desktops (kwin_x11 from KDE, marco from MATE), which tools/setup-deps.sh leaves
# out. Installs them when missing (root, or sudo), then runs the same checks.
# Usage: bench/wm-table-large.sh [HORLOGIX]   (default: build/horlogix)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
horlogix=${1:-"$top/build/horlogix"}
[ -x "$horlogix" ] || { echo "error: $horlogix is not built; run tools/build.sh first" >&2; exit 1; }

# marco reads the mouse settings of mate-settings-daemon at start.
"$top/tools/setup-deps.sh" kwin-x11 marco mate-settings-daemon-common
start=$(date +%s)
status=0
bash "$top/tests/x11/wm-table.sh" "$horlogix" kwin_x11 marco || status=$?
echo "($(($(date +%s) - start)) s)"
exit $status
