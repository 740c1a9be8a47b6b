#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format writes it with the repository's .clang-format,
# and names each such file. Changes nothing; `clang-format -i <file>` mends one.
#
#   scripts/check-format.sh
#
# The layout clang-format chooses differs between its major versions; the tree is kept with the one
# Debian 12 ships (14), which scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format
if ! command -v "$format" >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
differ=()
for file in "${files[@]}"; do
  if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
    differ+=("$file")
  fi
done

if [ ${#differ[@]} -ne 0 ]; then
  echo "check-format: ${#differ[@]} of ${#files[@]} C++ files differ from clang-format's layout ($("$format" --version)):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "check-format: all ${#files[@]} C++ files are formatted"
