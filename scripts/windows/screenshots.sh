#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the picture of the settings editor beside the case file as Windows
# shows it, for the README: the screenshot tool built for Windows runs under
# 64-bit Wine on a virtual display, and its picture becomes
# docs/screenshots/windows/settings_editor.png. (Under Wine, Qt's single-line
# text fields draw no text into the pictures, so the main window, made mostly
# of them, is not taken from there.)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/cross-build.sh

if [ "${1:-}" = --take ]; then  # called again on the virtual display
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  run_in_wine "$2/appdata" "$2/temp" build-win/tests/ui/pelka_ui_screenshots.exe \
    "$(windows_path "$2/pictures")" "$(windows_path examples/cases_2025.csv)"
  exit 0
fi

build_windows pelka_ui_screenshots
install_packages xvfb xauth
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures"
new_wine_prefix "$work/wine"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --take "$work"
picture=$work/pictures/settings_columns.png
[ -s "$picture" ] || { echo "The screenshot tool took no picture under Wine." >&2; exit 1; }
mkdir -p docs/screenshots/windows
cp "$picture" docs/screenshots/windows/settings_editor.png
ls -l docs/screenshots/windows/settings_editor.png
