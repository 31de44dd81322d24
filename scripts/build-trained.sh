#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the programs for release, guided by a profile of training runs of
# the command line (GCC's profile-guided optimisation): the compiler then
# knows which branches the reading of a case file takes and lays the code out
# for them, which on a million cases saves about a tenth of the processor
# time.
#
#   bash scripts/build-trained.sh BUILD_DIR [CMAKE_ARGS ...] [-- TARGETS ...]
#
# First the command line and the case generator are built with counters
# (PELKA_PROFILE=generate) and the command line is run on training data; then
# the targets (all when none are named) are built again in the same folder
# from that profile (PELKA_PROFILE=use), and the trained command line must
# write the same report of the training cases as the counting one did. The
# training runs are those of scripts/training.sh: 50,000 synthetic cases of
# survey year 2025 in CP932 (not the benchmarks' files, which are of 2024)
# read as a single file, and their census; the bundled examples with their
# separate incident file and with faults. What the training does not run,
# such as UTF-16 files and the window, is compiled as without a profile.
# Installs nothing: run scripts/install-deps.sh first. The Windows programs
# are trained alike under Wine (scripts/windows/cross-build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/training.sh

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
make_training_cases "$build/bench/make_cases" "$work" "$build/profile"
mkdir "$work/settings"
cli=$build/app/pelka_book_cli
run_cli() { XDG_DATA_HOME="$work/settings" "$cli" "$@" >/dev/null 2>&1; }
as_it_is() { printf '%s' "$1"; }
train_on run_cli as_it_is "$work/train.sjis.csv" "$work"
training_made_a_profile "$work" "$build/profile" \
  || { echo "build-trained.sh: the training runs made no report or no profile" >&2; exit 1; }

cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${cmake_args[@]}" -DPELKA_PROFILE=use >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" --target "${targets[@]}"
else
  cmake --build "$build"
fi
if [ -x "$cli" ] && ! trained_writes_the_same run_cli as_it_is "$work/train.sjis.csv" "$work"; then
  echo "build-trained.sh: the trained command line writes another report" >&2
  exit 1
fi
