#!/usr/bin/env bash
# Runs horlogix-sim on each *.scn here and compares what it prints and its exit status
# with the *.out and *.status files beside the script.
set -u
sim=$1
dir=$2
status=0
cd "$dir" || exit 1
for script in *.scn; do
  base=${script%.scn}
  actual=$("$sim" "$script" 2>&1)
  code=$?
  expected=$(cat "$base.out")
  want=$(cat "$base.status")
  if [ "$actual" != "$expected" ] || [ "$code" != "$want" ]; then
    echo "FAIL $script (exit $code, wanted $want)"
    diff <(echo "$expected") <(echo "$actual")
    status=1
  fi
done
exit $status
