#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the window's Qt Test suites for Windows and runs each under 64-bit
# Wine on a virtual X display (Xvfb), with the Windows platform plugin, in a
# throwaway Wine prefix and with LOCALAPPDATA and TEMP in fresh folders of its
# own. A suite passes when the totals line it wrote says so: Wine's exit code
# is not trusted. Then the window program itself must show its main window.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/cross-build.sh

mapfile -t suites < <(sed -n 's/^pelka_ui_test(\(.*\))$/\1/p' tests/ui/CMakeLists.txt)

# Called again on the virtual display: runs every suite in the prefix
# WINEPREFIX, each writing its text result into the folder given.
if [ "${1:-}" = --run-suites ]; then
  work=$2
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  for suite in "${suites[@]}"; do
    run_in_wine "$work/$suite/appdata" "$work/$suite/temp" "build-win/tests/ui/$suite.exe" \
      -o "$(windows_path "$work/$suite.txt"),txt"
  done
  # The window program itself: it starts and shows its main window.
  run_in_wine "$work/window/appdata" "$work/window/temp" build-win/app/pelka_book.exe >/dev/null 2>&1 &
  for _ in $(seq 60); do
    xwininfo -root -tree | grep -q '"pelka_book": ("pelka_book.exe"' && { touch "$work/window-shown"; break; }
    sleep 1
  done
  "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k
  wait
  exit 0
fi

[ ${#suites[@]} -gt 0 ] || { echo "No window suites found in tests/ui/CMakeLists.txt" >&2; exit 1; }
build_windows pelka_book "${suites[@]}"
install_packages xvfb xauth x11-utils

work=$(mktemp -d)
trap 'remove_wine_work "$work"' EXIT
new_wine_prefix "$work/wine"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --run-suites "$work"

passed=0 failed=0 broken=()
for suite in "${suites[@]}"; do
  cat "$work/$suite.txt" 2>/dev/null || true
  totals=$(sed -n 's/^Totals: \([0-9]*\) passed, \([0-9]*\) failed.*/\1 \2/p' "$work/$suite.txt" 2>/dev/null || true)
  if [ -z "$totals" ]; then
    broken+=("$suite (no result: it did not run to its end)")
    continue
  fi
  read -r p f <<<"$totals"
  passed=$((passed + p)) failed=$((failed + f))
  [ "$f" -eq 0 ] && [ "$p" -gt 0 ] || broken+=("$suite")
done
[ -f "$work/window-shown" ] || broken+=("pelka_book.exe (its main window did not appear)")
echo "Window suites under Wine: $passed passed, $failed failed"
if [ ${#broken[@]} -gt 0 ]; then
  printf 'Failed under Wine: %s\n' "${broken[@]}" >&2
  exit 1
fi
