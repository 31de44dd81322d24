#!/usr/bin/env bash
# Builds the screenshot tool when needed and writes PNG pictures of the main
# window, the settings editor (spellings, column view, header proposal, reset
# question), the census of the sample with faults and the report viewer to
# docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PELKA_SCREENSHOT_BUILD:-build-screenshots}"

cmake -S . -B "$build" -G Ninja -DPELKA_BUILD_UI=ON -DPELKA_BUILD_TESTS=ON -DPELKA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target pelka_ui_screenshots

runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
mkdir -p docs/screenshots
# On a laptop screen of 1366×768, as the windows are meant to fit.
QT_QPA_PLATFORM="offscreen:configfile=tests/ui/screens/laptop-1366x768.json" XDG_RUNTIME_DIR="$runtime" \
  "$build/tests/ui/pelka_ui_screenshots" docs/screenshots examples/cases_2025.csv
ls -l docs/screenshots/*.png
