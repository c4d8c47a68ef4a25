#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, scenario scripts, the sound device
# test, the desktop tests (which start their own Xvfb and window manager), the install
# and package tests. Extra arguments go to ctest.
#   BUILD_DIR, SANITIZE=1 as for build.sh
#   CI=true      a skipped test fails the run, named
# The run fails when /tmp holds entries of ours that were not there before (the tests
# keep to $TMPDIR, /tmp by default, where the desktop tests' socket paths stay short).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
# Leaks inside system libraries that we cannot fix are listed, with why, in this file.
if [ "${SANITIZE:-0}" = 1 ] && [ -z "${LSAN_OPTIONS:-}" ]; then
  export LSAN_OPTIONS="suppressions=$top/tests/lsan-suppressions.txt:print_suppressions=0"
fi
BUILD_DIR="$build_dir" "$top/tools/build.sh"

# The names the program and its tests use under /tmp: horlogix-<uid> (the runtime
# directory without XDG_RUNTIME_DIR), horlogix-*, runtime-*, and lintian's mldbm-*.
ours_in_tmp() {
  find /tmp -mindepth 1 -maxdepth 1 \( -name 'horlogix*' -o -name 'runtime-*' -o -name 'mldbm-*' \) \
    -printf '%f\n' 2>/dev/null | sort
}
tmp_before=$(ours_in_tmp)
log=$build_dir/test-run.log

status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@" 2>&1 |
  tee "$log" || status=$?

# Our tests have ended, so an entry that a running process still has open (an Xvfb's
# log, a working directory) or names in its arguments or environment (a desktop test's
# HOME) belongs to a test run of another checkout at the same time.
in_use() {
  find /proc/[0-9]*/fd /proc/[0-9]*/cwd -maxdepth 1 \( -lname "/tmp/$1" -o -lname "/tmp/$1/*" \) \
    -print -quit 2>/dev/null | grep -q . ||
    grep -qsF "/tmp/$1" /proc/[0-9]*/cmdline /proc/[0-9]*/environ
}
# An entry that goes within three seconds was another run's too; a leftover stays.
left=($(comm -13 <(printf '%s\n' "$tmp_before") <(ours_in_tmp) | sed '/^$/d'))
for _ in 1 2 3; do
  [ ${#left[@]} -eq 0 ] && break
  sleep 1
  still=()
  for entry in "${left[@]}"; do
    [ -e "/tmp/$entry" ] || [ -L "/tmp/$entry" ] || continue
    in_use "$entry" || still+=("$entry")
  done
  left=(${still[@]+"${still[@]}"})
done
if [ ${#left[@]} -gt 0 ]; then
  echo "error: the tests left these in /tmp:" >&2
  printf '  /tmp/%s\n' "${left[@]}" >&2
  echo "       a test must keep its files in a directory of its own and remove them (a test run" >&2
  echo "       of another checkout on this machine at the same time may leave such names too)" >&2
  status=1
fi

# ctest counts a skipped test as passed; CI must not.
if [ "${CI:-}" = true ]; then
  skipped=$(sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (Skipped)$/\1/p' "$log")
  if [ -n "$skipped" ]; then
    echo "error: under CI=true no test may be skipped; these were:" >&2
    printf '  %s\n' $skipped >&2
    echo "       install what they ask for (tools/setup-deps.sh) or fix the check that skips them" >&2
    status=1
  fi
fi
exit "$status"
