#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
#   bash scripts/test.sh               the normal build (build-test/), every warning an error
#   bash scripts/test.sh --sanitizers  the same tests under AddressSanitizer and
#                                      UndefinedBehaviorSanitizer (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--sanitizers" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELKA_SANITIZE=ON -DPELKA_BUILD_BENCH=OFF
  cmake --build build-asan
  # Leaks inside the window system's own libraries are not ours to fix.
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir build-asan --output-on-failure -j2
else
  bash scripts/install-deps.sh
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKA_WARNINGS_AS_ERRORS=ON
  cmake --build build-test
  ctest --test-dir build-test --output-on-failure -j2
fi
