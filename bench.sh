#!/usr/bin/env bash
# Builds and runs the benchmarks; they report and never fail the build.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
"$ROOT/scripts/deps.sh"
configure_build build-bench -DCMAKE_BUILD_TYPE=Release
for exe in "$ROOT"/build-bench/bench/*/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_min_time=0.2 || true
done
