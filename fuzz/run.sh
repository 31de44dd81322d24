#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for SECONDS seconds.
#   fuzz/run.sh SECONDS [TARGET...]
# Targets: settings_file data_file report_run cp932_byte_path (default: all
# four, one after the other). Environment: BUILD (default build-fuzz), JOBS (default 2).
# New inputs go to BUILD/corpus/TARGET; the seeds in fuzz/corpus are only
# read. A finding stops the run with its input saved in BUILD/findings and
# the script exits non-zero.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift
[ $# -gt 0 ] || set -- settings_file data_file report_run cp932_byte_path

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-fuzz}
jobs=${JOBS:-2}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELKA_BUILD_FUZZ=ON -DPELKA_SANITIZE=ON -DPELKA_BUILD_UI=OFF -DPELKA_BUILD_TESTS=OFF \
    -DPELKA_BUILD_BENCH=OFF >/dev/null
targets=fuzz_make_seeds
for t in "$@"; do targets="$targets fuzz_$t"; done
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets

# The settings seeds as the current writer makes them, beside the kept ones.
mkdir -p "$build/findings" "$build/seeds/settings_file" "$build/seeds/data_file" "$build/seeds/report_run" \
    "$build/seeds/cp932_byte_path"
"$build/fuzz/fuzz_make_seeds" "$build/seeds/settings_file"

# The run target saves a report on every input, each save synced to disk; a
# memory file system keeps that cheap.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
for t in "$@"; do
    work="$build/corpus/$t"
    mkdir -p "$work"
    # -max_len bounds an input at 64 KiB; -malloc_limit_mb catches any single
    # allocation far beyond that, -rss_limit_mb a slow growth, and each target
    # holds its reader to a multiple of the input size itself.
    if ! "$build/fuzz/fuzz_$t" "$work" "$root/fuzz/corpus/$t" "$build/seeds/$t" \
        -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=64 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$t-"; then
        echo "fuzz_$t: finding, see $build/findings" >&2
        status=1
    fi
done
exit $status
