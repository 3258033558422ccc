#!/bin/sh
# Builds Morvane and runs every test. With --sanitize, builds and tests
# under AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/install-deps.sh"

BUILD="$ROOT/build"
FLAGS=""
if [ "${1:-}" = "--sanitize" ]; then
    BUILD="$ROOT/build-asan"
    FLAGS="-DMRV_SANITIZE=ON -DMRV_BUILD_BENCHMARKS=OFF"
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
JOBS=$(nproc)

# shellcheck disable=SC2086
cmake -S "$ROOT" -B "$BUILD" -G Ninja $FLAGS
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    ctest --output-on-failure -j "$JOBS" --timeout 600
