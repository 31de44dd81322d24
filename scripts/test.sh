#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds everything and runs every test.
#   bash scripts/test.sh               the normal build (build-test/), every warning an
#                                      error, then the text and data-file tests with the
#                                      plain kernels in place of the SSE2 ones (build-scalar/)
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
  # The plain kernels that stand beside the SSE2 ones (CP932 widening, line
  # ends, delimiters, the canonical-form test) through the same tests.
  cmake -S . -B build-scalar -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKA_SCALAR_KERNELS=ON \
    -DPELKA_WARNINGS_AS_ERRORS=ON -DPELKA_BUILD_UI=OFF -DPELKA_BUILD_BENCH=OFF
  cmake --build build-scalar --target pelka_text_tests pelka_datafiles_tests
  build-scalar/tests/text/pelka_text_tests
  build-scalar/tests/datafiles/pelka_datafiles_tests
fi
