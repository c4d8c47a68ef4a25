#!/usr/bin/env bash
# Window churn must not grow memory: runs the runner on a few windows and on seventy
# thousand, and fails when the second run's peak resident memory (VmHWM) exceeds the
# first's by more than the allowance. Before handles were given back the growth was
# about 19 MB.
set -u
sim=$1
dir=$2
allowance_kb=${3:-4096}
peak() {
  local out
  out=$("$sim" --peak-memory "$dir/$1" 2>&1) || { echo "FAIL $1: $out"; exit 1; }
  echo "$out" | sed -n 's/^peak memory: \([0-9]*\) kB$/\1/p'
}
few=$(peak few-windows.scn)
many=$(peak many-windows.scn)
if [ -z "$few" ] || [ -z "$many" ]; then
  echo "FAIL: the runner did not report its peak memory (is /proc mounted?)"
  exit 1
fi
growth=$((many - few))
echo "peak memory: $few kB with 10 windows, $many kB with 70000 (growth $growth kB, allowed $allowance_kb kB)"
if [ "$growth" -gt "$allowance_kb" ]; then
  echo "FAIL: memory grows with windows that are gone; look for a per-window table that is never emptied"
  exit 1
fi
