#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time
# (the profile reader 20 s, the WAVE path 5 s). The ordinary test run covers the same
# target bodies with a deterministic random driver; this adds coverage-guided search.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build-fuzz"}
"$top/tools/setup-deps.sh" clang
if [ ! -f "$build_dir/build.ninja" ]; then
  CXX=clang++ cmake -S "$top" -B "$build_dir" -G Ninja -DHORLOGIX_BENCH=OFF >/dev/null
fi
ninja -C "$build_dir" profile_fuzz wave-fuzzer
ctest --test-dir "$build_dir" --output-on-failure -R 'fuzz/profile|fuzz-wave/libfuzzer'
