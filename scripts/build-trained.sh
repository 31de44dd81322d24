#!/usr/bin/env bash
# Builds the programs for release, guided by a profile of training runs of
# the command line (GCC's profile-guided optimisation): the compiler then
# knows which branches the reading of a case file takes and lays the code out
# for them, which on a million cases saves some 9% of the processor time.
#
#   bash scripts/build-trained.sh BUILD_DIR [CMAKE_ARGS ...] [-- TARGETS ...]
#
# First the command line and the case generator are built with counters
# (PELKA_PROFILE=generate) and the command line is run on training data; then
# the targets (all when none are named) are built again in the same folder
# from that profile (PELKA_PROFILE=use), and the trained command line must
# write the same report of the training cases as the counting one did. The
# training data: 50,000 synthetic cases of survey year 2025 in CP932 (not the
# benchmarks' files, which are of 2024), read as a single file on every core
# the process may use and on one, and their census; the bundled examples
# with their separate incident file and with faults. What the training does
# not run, such as UTF-16 files and the window, is compiled as without a
# profile. Installs nothing: run scripts/install-deps.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 1 ] || { echo "usage: build-trained.sh BUILD_DIR [CMAKE_ARGS ...] [-- TARGETS ...]" >&2; exit 2; }
build=$1
shift
cmake_args=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then
    shift
    targets=("$@")
    break
  fi
  cmake_args+=("$1")
  shift
done

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${cmake_args[@]}" \
  -DPELKA_PROFILE=generate >/dev/null
cmake --build "$build" --target pelka_book_cli make_cases

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_cases" 50000 "$work/train" 2025 >/dev/null
rm -f "$work/train.utf16.csv"
# Only the command line's runs make the profile, not the generator's.
rm -rf "$build/profile"
mkdir "$work/settings"
cli=$build/app/pelka_book_cli
hospital=(--hospital-type 1 --location 4 --beds 612 --operations 5840 --stopped-cases 3
  --specialists 9 --full-time 14 --part-time 4 --rotators 6)
train() { XDG_DATA_HOME="$work/settings" "$@" >/dev/null 2>&1; }
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c "$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')")
train "$cli" --year 2025 --single-file --patient-file "$work/train.sjis.csv" "${hospital[@]}" --out "$work/counted.txt"
train "${one_core[@]}" "$cli" --year 2025 --single-file --patient-file "$work/train.sjis.csv" "${hospital[@]}" \
  --out "$work/one-core.txt"
train "$cli" --census --year 2025 --single-file --patient-file "$work/train.sjis.csv"
train "$cli" --year 2025 --patient-file examples/cases_2025.csv --incident-file examples/incidents_2025.csv \
  "${hospital[@]}" --out "$work/separate.txt"
# A file with faults ends without a report (exit status 1).
train "$cli" --year 2025 --single-file --patient-file examples/cases_with_faults_2025.csv "${hospital[@]}" \
  --out "$work/faults.txt" || true
[ -s "$work/counted.txt" ] && [ -n "$(ls -A "$build/profile" 2>/dev/null)" ] \
  || { echo "build-trained.sh: the training runs made no report or no profile" >&2; exit 1; }

cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${cmake_args[@]}" -DPELKA_PROFILE=use >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" --target "${targets[@]}"
else
  cmake --build "$build"
fi
if [ -x "$cli" ]; then
  train "$cli" --year 2025 --single-file --patient-file "$work/train.sjis.csv" "${hospital[@]}" --out "$work/trained.txt"
  cmp "$work/counted.txt" "$work/trained.txt" \
    || { echo "build-trained.sh: the trained command line writes another report" >&2; exit 1; }
fi
