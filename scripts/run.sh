#!/bin/sh
# Installs what is missing, builds Morvane and runs its main program.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/install-deps.sh"

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja
cmake --build "$ROOT/build" -j "$(nproc)"

if [ -x "$ROOT/build/bin/morvane" ]; then
    exec "$ROOT/build/bin/morvane" "$@"
fi
echo "Morvane's libraries are built in build/bin; the application program does not exist yet."
