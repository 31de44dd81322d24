#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds, makes a report from the bundled sample (so
# the whole path is seen working once), then starts the program's window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKA_BUILD_TESTS=OFF -DPELKA_BUILD_BENCH=OFF
cmake --build build --target pelka_book pelka_book_cli

# The sample is spelled for the built-in settings: run it against an empty
# settings folder so the user's own settings are neither used nor touched.
sample_settings=$(mktemp -d)
XDG_DATA_HOME="$sample_settings" ./build/app/pelka_book_cli --year 2025 --single-file \
  --patient-file examples/cases_with_incidents_2025.csv \
  --hospital-type 1 --location 4 --beds 612 --operations 5840 --stopped-cases 3 \
  --specialists 9 --full-time 14 --part-time 4 --rotators 6 \
  --out build/RID2026-sample.txt
rm -rf "$sample_settings"
echo "Sample report written: build/RID2026-sample.txt (from examples/cases_with_incidents_2025.csv)"

exec ./build/app/pelka_book "$@"
