#!/usr/bin/env bash
# `make run`: starts the bundled sample site on https://localhost:47443/ and the application against
# it, and stops the site again when the application ends, however it ends.
#
#   scripts/run.sh <build-dir>
set -uo pipefail

build=${1:-build/default}
port=47443
site="$build/sample-site/pellumar-sample-site"
app="$build/app/pellumar"

if [ ! -x "$site" ]; then
  echo "run: the sample site is not built ($site is missing); run 'make build' first" >&2
  exit 1
fi

port_in_use() {
  # A connection that succeeds means something already listens there.
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
  (exec 3<>"/dev/tcp/::1/$port") 2>/dev/null && return 0
  return 1
}
if port_in_use; then
  echo "run: port $port is already in use (is another sample site or 'make run' still running?); stop it and try again" >&2
  exit 1
fi

tmp=$(mktemp -d)
site_pid=""

stop_site() {
  if [ -n "$site_pid" ]; then
    kill -TERM "$site_pid" 2>/dev/null
    # The site stops within moments; do not hang on one that does not.
    (sleep 10 && kill -KILL "$site_pid" 2>/dev/null) &
    local watchdog=$!
    wait "$site_pid" 2>/dev/null
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
  fi
  site_pid=""
  rm -rf "$tmp"
}
trap stop_site EXIT
trap 'stop_site; exit 130' INT
trap 'stop_site; exit 143' TERM

# The site's first line says it is ready; read it through a pipe rather than guessing with a delay.
mkfifo "$tmp/ready"
"$site" --port "$port" >"$tmp/ready" &
site_pid=$!
exec {ready}<"$tmp/ready"
line=""
if ! IFS= read -r -t 60 line <&"$ready" || [[ "$line" != "listening on "* ]]; then
  echo "run: the sample site did not start" >&2
  exit 1
fi
echo "run: sample site $line"

if [ ! -x "$app" ]; then
  echo "the application is not built yet; the sample site runs at https://localhost:$port/ — press Ctrl+C to stop"
  wait "$site_pid"
  status=$?
  site_pid=""
  exit "$status"
fi

"$app"
status=$?
exit "$status"
