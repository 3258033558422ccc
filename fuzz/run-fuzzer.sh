#!/bin/sh
# Runs one fuzz target, as its CTest test does:
#   run-fuzzer.sh <fuzzer> <seed writer> <committed corpus> <work folder>
# One process takes every known input once, each whole: the committed corpus
# (inputs that once failed, kept after the reader was mended) and the seeds
# our own writers make, so that what one input leaves behind meets the next.
# The same process then tries new inputs for MRV_FUZZ_SECONDS seconds
# (default 20; 0 tries none), drawn from the fixed MRV_FUZZ_SEED (default 1)
# so that a run on a slower machine tries a prefix of what a faster one tries
# and a finding reproduces. A finding fails the run and is left in
# <work folder>/findings: mend the reader, add a test to its library's tests,
# and copy the input into the corpus.
set -eu

fuzzer=$1
seeds=$2
corpus=$3
work=$4
name=$(basename "$fuzzer")
seconds=${MRV_FUZZ_SECONDS:-20}
seed=${MRV_FUZZ_SEED:-1}

rm -rf "$work"
mkdir -p "$work/seeds" "$work/new" "$work/findings"
"$seeds" "$name" "$work/seeds"
dirs="$work/seeds"
if [ -d "$corpus" ]; then
    dirs="$corpus $dirs"
fi

# Leaks count as findings; the sanitizers stop at the first error.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
options="-artifact_prefix=$work/findings/ -timeout=25 -rss_limit_mb=2560 -print_final_stats=1"

run() {
    # shellcheck disable=SC2086
    if ! "$fuzzer" $options "$@" > "$work/log" 2>&1; then
        tail -n 80 "$work/log"
        echo "$name: finding kept in $work/findings"
        exit 1
    fi
    grep -E "^(INFO: seed corpus|Done|stat::number_of_executed_units)" "$work/log" || true
}

# libFuzzer cuts known inputs to its longest new one (at most 1 MiB unless
# told): the longest known input sets it.
# shellcheck disable=SC2086
longest=$(find $dirs -type f -printf '%s\n' | sort -n | tail -n 1)
if [ "${longest:-0}" -gt 4096 ]; then
    options="$options -max_len=$longest"
fi
if [ "$seconds" -gt 0 ]; then
    # shellcheck disable=SC2086
    run -seed="$seed" -max_total_time="$seconds" "$work/new" $dirs
else
    # shellcheck disable=SC2086
    run -runs=0 "$work/new" $dirs
fi
echo "$name: no finding"
