#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a set time, from the committed seeds, and fails on any
# finding: a crash, a sanitizer report, a leak, an input slower than 10 s or one that takes more than
# 2 GB. Findings are written to BUILD_DIR/fuzz-findings; each target's grown corpus is kept in
# BUILD_DIR/fuzz-work for the next run.
#
#   scripts/fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail

if [ $# -lt 1 ] || [ -z "$1" ]; then
  echo "usage: $0 BUILD_DIR [SECONDS_PER_TARGET]" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "$0: the time per target must be a whole number of seconds, not \"$seconds\"" >&2
  exit 2
fi

targets=(fuzz_read_json fuzz_film_answer)
findings="$build/fuzz-findings"
mkdir -p "$findings"
status=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  if [ ! -x "$binary" ]; then
    echo "$target: $binary is missing; build the preset \"fuzz\" first" >&2
    status=1
    continue
  fi
  work="$build/fuzz-work/$target"
  log="$build/fuzz-work/$target.log"
  mkdir -p "$work"
  echo "$target: ${seconds} s"
  set +e
  "$binary" "$work" "$root/fuzz/corpus/$target" \
    -dict="$root/fuzz/json.dict" \
    -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" >"$log" 2>&1
  result=$?
  set -e
  if [ $result -eq 0 ]; then
    # The last status line carries the executions, coverage, features and corpus reached.
    grep -E '^#[0-9]+' "$log" | tail -n 1 || true
    grep -E '^stat::number_of_executed_units' "$log" || true
  else
    echo "$target: FINDING (exit $result); the input is in $findings, the log in $log" >&2
    grep -E -A 30 '^==[0-9]+==ERROR|^SUMMARY|check failed|runtime error|ALARM|out-of-memory' "$log" | head -n 60 >&2 || true
    status=1
  fi
done
exit $status
