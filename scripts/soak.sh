#!/bin/sh
# Film visits in a row (scripts/soak.py) against the sample site, in a network namespace of its own so
# that the site's fixed port clashes with nothing, under the end-to-end run's virtual display.
#   scripts/soak.sh [BUILD_DIR] [VISITS]
set -eu
build=${1:-build/default}
visits=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
exec unshare -rn sh -c 'ip link set lo up && exec /usr/bin/python3 "$0" --app "$1" --site "$2" --tls "$3" --visits "$4"' \
  "$here/soak.py" "$build/app/pellumar" "$build/sample-site/pellumar-sample-site" \
  "$build/sample-site/tls" "$visits"
