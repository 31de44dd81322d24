#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the screenshot tool when needed and writes PNG pictures of the main
# window, the settings editor (spellings, column view, header proposal, reset
# question), the census of the sample with faults, the report viewer, the
# year's summary (alone, beside last year, and its printed page), the
# problems window and the manual's viewer to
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
  "$build/tests/ui/pelka_ui_screenshots" docs/screenshots examples/cases_2025.csv "$runtime/summary.pdf"
# The first printed page of the summary, as the PDF shows it (poppler-utils).
if command -v pdftoppm >/dev/null; then
  pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$runtime/summary.pdf" docs/screenshots/summary_pdf
  pdffonts "$runtime/summary.pdf"
else
  echo "pdftoppm is not installed (apt-get install poppler-utils): no picture of the printed page" >&2
fi
ls -l docs/screenshots/*.png
