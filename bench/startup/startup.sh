#!/usr/bin/env bash
# Start-up figures: the real program against the sample site in a virtual X display, next to a bare
# Qt program, all timed by bench_startup (see StartupBench.cpp for what is measured).
#
#   bench/startup/startup.sh BUILD_DIR [ROUNDS] [NAME=PROGRAM ...]
#
# Without NAME=PROGRAM it measures BUILD_DIR/app/pellumar. More programs (e.g. a build of another
# commit: before=build/before/app/pellumar after=build/default/app/pellumar) are measured in the
# same rounds, interleaved. The sample site of BUILD_DIR listens on port 47443, where the program
# looks for it; when this runs as root it takes a private network namespace of its own, so that it
# neither clashes with nor disturbs anything else on that port:
#
#   bench/startup/startup.sh build/default 11
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [ROUNDS] [NAME=PROGRAM ...]}
rounds=${2:-11}
shift $(( $# >= 2 ? 2 : 1 ))
apps=("$@")
[ ${#apps[@]} -gt 0 ] || apps=("pellumar=$build/app/pellumar")

if [ "${STARTUP_IN_NETNS:-}" != 1 ] && [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
  exec env STARTUP_IN_NETNS=1 unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' \
    "$0" "$build" "$rounds" "${apps[@]}"
fi

port=47443
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "bench_startup: port $port is taken; skipped (run as root, or stop what listens there)" >&2
  exit 0
fi
site="$build/sample-site/pellumar-sample-site"
bench="$build/bench/startup/bench_startup"
for file in "$site" "$bench" "$build/bench/startup/bare_grid" "$build/bench/startup/libstartup_probe.so"; do
  [ -e "$file" ] || { echo "bench_startup: $file is not built" >&2; exit 1; }
done

tmp=$(mktemp -d)
site_pid=""
cleanup() {
  [ -z "$site_pid" ] || { kill "$site_pid" 2>/dev/null; wait "$site_pid" 2>/dev/null || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT
mkfifo "$tmp/ready"
"$site" --port "$port" >"$tmp/ready" &
site_pid=$!
exec {ready}<"$tmp/ready"
IFS= read -r -t 60 line <&"$ready" && [[ "$line" == "listening on "* ]] ||
  { echo "bench_startup: the sample site did not start" >&2; exit 1; }

args=(--probe "$(realpath "$build/bench/startup/libstartup_probe.so")"
      --bare "$(realpath "$build/bench/startup/bare_grid")"
      --icons "$(realpath "$build/sample-site/data/posters")" --rounds "$rounds")
for app in "${apps[@]}"; do
  args+=(--app "${app%%=*}=$(realpath "${app#*=}")")
done
# The programs draw on X like on a desktop; the offscreen platform of the other benchmarks is not it.
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1920x1200x24" "$bench" "${args[@]}"
