#!/bin/sh
# Installs what is missing, builds Morvane and runs it.
#   scripts/run.sh            makes the demo project and its job in
#                             build/demo/ and renders the job's frames
#   scripts/run.sh ARGS...    runs build/bin/morvane with these arguments
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/install-deps.sh"

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja
cmake --build "$ROOT/build" -j "$(nproc)"

BIN="$ROOT/build/bin"
if [ $# -gt 0 ]; then
    exec "$BIN/morvane" "$@"
fi

DEMO="$ROOT/build/demo"
"$BIN/morvane_demo" "$DEMO" >/dev/null
status=0
"$BIN/morvane" -job "$DEMO/demo.job" || status=$?
if [ "$status" -eq 0 ]; then
    echo "The demo's frames are in $DEMO/frames/ (the job: $DEMO/demo.job)."
else
    echo "The demo job ended with status $status (see the lines above)." >&2
fi
exit "$status"
