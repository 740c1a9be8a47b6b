#!/usr/bin/env bash
# Runs every benchmark of a build, medians over repeated runs in one process (the machine is noisy),
# leaving a playing film for the catalogue against the sample site (bench/pages/back.sh),
# then the start-up figures: the real program against the sample site next to a bare Qt program,
# medians of 11 interleaved rounds (bench/startup/startup.sh; it takes a network namespace of its own
# when run as root, since the sample site needs port 47443).
#   scripts/bench.sh BUILD_DIR
# The start-up figures alone, for one build or several side by side in the same rounds:
#   bench/startup/startup.sh build/default 11
#   bench/startup/startup.sh build/default 11 before=build/before/app/pellumar after=build/default/app/pellumar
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
echo "== bench_back"
bash "$(dirname "$0")/../bench/pages/back.sh" "$build" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true || status=1
echo "== bench_startup"
bash "$(dirname "$0")/../bench/startup/startup.sh" "$build" 11 || status=1
exit $status
