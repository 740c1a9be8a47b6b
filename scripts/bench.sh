#!/usr/bin/env bash
# Runs every benchmark of a build, medians over repeated runs in one process (the machine is noisy).
#   scripts/bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
export QT_QPA_PLATFORM=offscreen
status=0
for bench in bench_reading bench_services bench_grid bench_pages; do
  binary=$(find "$build/bench" -type f -name "$bench" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "$bench: not built" >&2
    status=1
    continue
  fi
  echo "== $bench"
  "$binary" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || status=1
done
exit $status
