#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the whole command-line run against the floors of reading and of
# decoding the same CP932 case file, in one go so that the ratios compare
# figures taken under the same load:
#   (1) cat of the 1,000,000-case file          the I/O floor
#   (2) iconv CP932 -> UTF-16LE of that file    the decoding floor, one core
#   (3) pelka_book_cli on that file, one core   the whole report run
#   (4) pelka_book_cli on 100,000 cases, one core  for the growth to (3)
#   (5) pelka_book_cli on that file, two cores
#   (6) pelka_book_cli on the same cases with every field in quote marks,
#       one core (the target: at least two thirds of (3)'s bytes a second)
# Everything but (5) runs pinned to one core (taskset), so that the ratios
# hold on a machine that has only one to spare. Each figure is the best of
# RUNS wall times, the runs of (1)-(5) interleaved. Other work on the
# machine still moves the figures: the load average is shown.
#
#   bench/compare.sh [RUNS]
# The command line is the release build guided by its training runs
# (scripts/build-trained.sh), as the Debian package is built.
# Environment: PELKA_BENCH_BUILD  build folder (default: build-bench beside bench/)
#              PELKA_BENCH_DATA   where the case files are kept between runs
#                                 (default: $TMPDIR/pelka_bench_data)
#              PELKA_BENCH_PLAIN  1: the release build without the training
set -euo pipefail

runs=${1:-3}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PELKA_BENCH_BUILD:-$root/build-bench}
data=${PELKA_BENCH_DATA:-${TMPDIR:-/tmp}/pelka_bench_data}
year=2024

for tool in iconv /usr/bin/time cmake taskset; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 2; }
done

options=(-DPELKA_BUILD_UI=OFF -DPELKA_BUILD_TESTS=OFF -DPELKA_BUILD_BENCH=ON)
if [ "${PELKA_BENCH_PLAIN:-0}" = 1 ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${options[@]}" -DPELKA_PROFILE= >/dev/null
  cmake --build "$build" --target pelka_book_cli make_cases >/dev/null
  built="release build without training"
else
  bash "$root/scripts/build-trained.sh" "$build" "${options[@]}" -- pelka_book_cli make_cases >/dev/null
  built="release build trained on its own runs"
fi
cli=$build/app/pelka_book_cli

# The case files depend only on the generator, so they are made once.
mkdir -p "$data"
for n in 1000000 100000; do
  if [ ! -s "$data/cases$n.sjis.csv" ] || [ ! -s "$data/cases$n.quoted.sjis.csv" ]; then
    echo "making $n cases in $data ..." >&2
    "$build/bench/make_cases" "$n" "$data/cases$n" "$year"
    rm -f "$data/cases$n.utf16.csv"
  fi
done
big=$data/cases1000000.sjis.csv
small=$data/cases100000.sjis.csv
quoted=$data/cases1000000.quoted.sjis.csv

# The runs must neither read nor touch a real settings file.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/xdg
mkdir -p "$XDG_DATA_HOME"

now() { date +%s%N; }

# Runs "$@" once; appends its wall time in seconds to the file $1.
timed() {
  local log=$1; shift
  local start end
  start=$(now)
  "$@"
  end=$(now)
  awk -v d=$((end - start)) 'BEGIN { printf "%.4f\n", d / 1e9 }' >>"$log"
}

# The cores the runs are pinned to: one, and two, of those this process may use.
cores=$(taskset -pc $$ | sed 's/.*: //')
first_core=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))' 2>/dev/null || echo 0)
two_cores=$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[:2])))' 2>/dev/null || echo "$cores")
one() { taskset -c "$first_core" "$@"; }
two() { taskset -c "$two_cores" "$@"; }

cli_run() {
  local pin=$1 input=$2 out=$3
  "$pin" /usr/bin/time -f %M -a -o "$work/rss.$pin.$(basename "$input")" \
    "$cli" --year "$year" --patient-file "$input" --single-file --out "$out" \
    --hospital-type 1 --location 1 --beds 500 --operations 4000 --stopped-cases 0 \
    --specialists 3 --full-time 5 --part-time 2 --rotators 1 2>/dev/null
}

cat "$big" "$small" "$quoted" >/dev/null  # into the page cache before anything is timed
# The run reads the case file and builds the report on as many threads as
# there are cores (up to four), iconv on one: other work on the machine
# moves the ratio, so the load is shown.
load_before=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")
for ((r = 1; r <= runs; ++r)); do
  timed "$work/t.cat" one sh -c 'cat "$1" >/dev/null' sh "$big"
  timed "$work/t.iconv" one sh -c 'iconv -f CP932 -t UTF-16LE "$1" >/dev/null' sh "$big"
  timed "$work/t.big" cli_run one "$big" "$work/report-big.txt"
  timed "$work/t.small" cli_run one "$small" "$work/report-small.txt"
  timed "$work/t.two" cli_run two "$big" "$work/report-two.txt"
  timed "$work/t.quoted" cli_run one "$quoted" "$work/report-quoted.txt"
done

best() { sort -g "$1" | head -n1; }
most() { sort -g "$1" | tail -n1; }
t_cat=$(best "$work/t.cat")
t_iconv=$(best "$work/t.iconv")
t_big=$(best "$work/t.big")
t_small=$(best "$work/t.small")
t_two=$(best "$work/t.two")
t_quoted=$(best "$work/t.quoted")
rss_big=$(most "$work/rss.one.$(basename "$big")")
rss_small=$(most "$work/rss.one.$(basename "$small")")
rss_two=$(most "$work/rss.two.$(basename "$big")")
size_big=$(stat -c %s "$big")
size_small=$(stat -c %s "$small")
size_quoted=$(stat -c %s "$quoted")

load_after=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")
echo "$(nproc) cores (one run on core $first_core, two on $two_cores); load average before $load_before, after $load_after"
echo "pelka_book_cli: $built"
awk -v runs="$runs" -v tc="$t_cat" -v ti="$t_iconv" -v tb="$t_big" -v ts="$t_small" -v t2="$t_two" -v tq="$t_quoted" -v sq="$size_quoted" \
    -v rb="$rss_big" -v rs="$rss_small" -v r2="$rss_two" -v sb="$size_big" -v ss="$size_small" 'BEGIN {
  mb = 1000000
  printf "best of %d wall times; case files of %.1f MB (1,000,000 cases) and %.1f MB (100,000 cases)\n", runs, sb / mb, ss / mb
  printf "  (1) cat, 1M cases             %8.3f s  %7.1f MB/s\n", tc, sb / mb / tc
  printf "  (2) iconv CP932->UTF-16LE, 1M %8.3f s  %7.1f MB/s\n", ti, sb / mb / ti
  printf "  (3) pelka_book_cli, 1M        %8.3f s  %7.1f MB/s\n", tb, sb / mb / tb
  printf "  (4) pelka_book_cli, 100k      %8.3f s  %7.1f MB/s\n", ts, ss / mb / ts
  printf "  (5) pelka_book_cli, 1M, 2 cores %7.3f s  %7.1f MB/s\n", t2, sb / mb / t2
  printf "  (6) pelka_book_cli, 1M quoted  %8.3f s  %7.1f MB/s  (%.1f MB)\n", tq, sq / mb / tq, sq / mb
  printf "ratios\n"
  printf "  (3)/(2) whole run / decoding floor, one core   %6.2f   (target <= 0.5)\n", tb / ti
  printf "  (5)/(2) whole run / decoding floor, two cores  %6.2f   (target <= 0.3)\n", t2 / ti
  printf "  (3)/(4) 10x the cases                          %6.2f   (target <= 11)\n", tb / ts
  printf "  (3)/(1) whole run / I/O floor                  %6.2f\n", tb / tc
  printf "  (6)/(3) bytes a second, quoted / unquoted       %6.2f   (target >= 0.67)\n", (sq / tq) / (sb / tb)
  printf "peak resident memory\n"
  printf "  (3) %7.1f MB = %.2f x the file   (target <= 1)\n", rb * 1024 / mb, rb * 1024 / sb
  printf "  (4) %7.1f MB = %.2f x the file\n", rs * 1024 / mb, rs * 1024 / ss
  printf "  (5) %7.1f MB = %.2f x the file\n", r2 * 1024 / mb, r2 * 1024 / sb
}'
printf 'reports: 1M %s bytes sha256 %s\n' "$(stat -c %s "$work/report-big.txt")" \
  "$(sha256sum "$work/report-big.txt" | cut -c1-16)"
printf '         100k %s bytes sha256 %s\n' "$(stat -c %s "$work/report-small.txt")" \
  "$(sha256sum "$work/report-small.txt" | cut -c1-16)"
if cmp -s "$work/report-big.txt" "$work/report-quoted.txt"; then
  echo "         1M quoted: the same bytes"
else
  echo "         1M quoted: OTHER BYTES than the unquoted file" >&2
  exit 1
fi
