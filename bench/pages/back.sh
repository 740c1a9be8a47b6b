#!/usr/bin/env bash
# Back from a playing film to the catalogue (bench_back) against the sample site, in a network namespace
# of its own (the site's port is fixed), in a virtual display when xvfb-run is there, else offscreen.
#   bench/pages/back.sh BUILD_DIR [benchmark options...]
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [options]}" && pwd)
shift
bench=$(find "$build/bench" -type f -name bench_back -perm -u+x | head -n 1)
site="$build/sample-site/pellumar-sample-site"
[ -x "$bench" ] && [ -x "$site" ] || { echo "back.sh: bench_back or the sample site is not built" >&2; exit 1; }
run='ip link set lo up
tmp=$(mktemp -d); mkfifo "$tmp/ready"
"$0" --port 47443 >"$tmp/ready" & site=$!
exec 3<"$tmp/ready"; IFS= read -r -t 60 line <&3 || { echo "the sample site did not start" >&2; exit 1; }
if command -v xvfb-run >/dev/null; then xvfb-run -a "$@"; else QT_QPA_PLATFORM=offscreen "$@"; fi
status=$?; kill "$site"; wait "$site" 2>/dev/null; rm -rf "$tmp"; exit $status'
if [ "$(id -u)" = 0 ]; then ns=(unshare -n); else ns=(unshare -rn); fi
exec "${ns[@]}" bash -c "$run" "$site" "$bench" "$@"
