#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the core, the command line and their tests for Windows (mingw-w64)
# and runs them under 64-bit Wine, then checks that the Windows build gives
# what the Linux build gives: every CP932 conversion, and the sample report
# byte for byte. Wine can return 0 for a program that never ran, so what is
# judged is what the programs wrote (GoogleTest's XML results, the dump and
# the report), never Wine's exit code.
set -euo pipefail
cd "$(dirname "$0")/../.."

source scripts/windows/cross-build.sh
install_packages g++-mingw-w64-x86-64-posix wine64 googletest
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# On Linux: the table maker (run by the Windows build too), the reference
# dump and the command line whose report the Windows one must equal.
host=$host_build
build_host make_cp932_tables cp932_dump pelka_book_cli

# With the static Qt for Windows at hand (as in CI, where build-qt.sh runs
# first), the one Windows build that the window's scripts use too, so that
# the core is compiled for Windows once; without it, the core alone.
if [ -f "$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  windows=build-win
  build_windows all
else
  windows=build-wine
  cmake -S . -B build-wine -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKA_BUILD_UI=OFF -DPELKA_BUILD_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/windows/mingw-w64-posix.cmake" \
    -DPELKA_CP932_TABLE_MAKER="$PWD/$host/text/make_cp932_tables"
  cmake --build build-wine -j2
fi

# Both programs carry the manifest (resource type 24, 0x18): long paths, Windows
# 10 and 11, per-monitor DPI awareness, the common controls 6, asInvoker.
programs=("$windows/app/pelka_book_cli.exe")
[ -f "$windows/app/pelka_book.exe" ] && programs+=("$windows/app/pelka_book.exe")
for exe in "${programs[@]}"; do
  if ! x86_64-w64-mingw32-objdump -p "$exe" | grep -q 'Entry: ID: 0x000018,'; then
    echo "$exe carries no manifest" >&2
    exit 1
  fi
  for declared in '<longPathAware[^>]*>true</longPathAware>' '<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>' \
                  'level="asInvoker"' 'Microsoft.Windows.Common-Controls' '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; do
    if ! grep -aq -E "$declared" "$exe"; then
      echo "The manifest of $exe lacks $declared" >&2
      exit 1
    fi
  done
done
echo "${#programs[@]} Windows program(s) carry the manifest with longPathAware."

work=$(mktemp -d)
trap 'remove_wine_work "$work"' EXIT
# Wine's console keeps a screen buffer (which the command line's console
# test reads back) only with a display: a virtual one, for this run alone.
install_packages xvfb xauth
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; remove_wine_work "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
# A throwaway Wine prefix, no profile of anyone's touched; no Mono or Gecko.
# Wine sets TEMP, TMP and LOCALAPPDATA from the prefix, not from the
# environment it is started in, so each program is started by a command
# shell that first points them at folders of this run.
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX" "$work/temp" "$work/local"
windows_path() { local p="Z:$1"; printf '%s' "${p//\//\\}"; }
in_wine() {
  local temp local_data
  temp=$(windows_path "$work/temp")
  local_data=$(windows_path "$work/local")
  "$wine" cmd /c "set TEMP=$temp&& set TMP=$temp&& set LOCALAPPDATA=$local_data&& $*"
}
in_wine echo '%TEMP%;%TMP%;%LOCALAPPDATA%' >"$work/environment.txt" 2>/dev/null || true
expected="$(windows_path "$work/temp");$(windows_path "$work/temp");$(windows_path "$work/local")"
if [ "$(tr -d '\r\n ' <"$work/environment.txt")" != "$expected" ]; then
  echo "Wine did not take the test folders as TEMP, TMP and LOCALAPPDATA: $(cat "$work/environment.txt")" >&2
  exit 1
fi

failed=0
mapfile -t suites < <(find "$windows/tests" -name '*_tests.exe' | sort)
for exe in "${suites[@]}"; do
  name=$(basename "$exe" .exe)
  run_suite() {
    in_wine "$(windows_path "$PWD/$exe")" --gtest_output="xml:$(windows_path "$work/$name.xml")" \
      >"$work/$name.log" 2>&1 || true
  }
  run_suite
  # Under load Wine has been seen to start a program that then prints and
  # writes nothing at all; such a run tested nothing, so it is run again once.
  if [ ! -s "$work/$name.xml" ] && [ ! -s "$work/$name.log" ]; then
    echo "$name: Wine ran nothing the first time; started again" >&2
    run_suite
  fi
  summary=$(grep -o '<testsuites tests="[0-9]*" failures="[0-9]*" disabled="[0-9]*" errors="[0-9]*"' \
              "$work/$name.xml" 2>/dev/null || true)
  if [[ "$summary" =~ tests=\"([1-9][0-9]*)\"\ failures=\"0\"\ disabled=\"0\"\ errors=\"0\" ]]; then
    echo "$name: ${BASH_REMATCH[1]} tests pass under Wine ($(grep -c 'result="skipped"' "$work/$name.xml") skipped)"
  else
    cat "$work/$name.log"
    echo "$name: the tests did not all pass under Wine (${summary:-no results written})" >&2
    failed=1
  fi
done
[ ${#suites[@]} -ge 6 ] || { echo "Only ${#suites[@]} test programs were built for Windows." >&2; failed=1; }
[ "$failed" -eq 0 ] || exit 1

"$host/tests/text/cp932_dump" "$work/linux.bin"
in_wine "$(windows_path "$PWD/$windows/tests/text/cp932_dump.exe")" "$(windows_path "$work/windows.bin")" || true
if ! cmp "$work/linux.bin" "$work/windows.bin"; then
  echo "The Windows build converts differently from the Linux build." >&2
  exit 1
fi

# The sample report, as scripts/run.sh makes it, from the Linux and the
# Windows command line; each reads an empty settings folder of its own.
sample=(--year 2025 --single-file --hospital-type 1 --location 4 --beds 612 --operations 5840
        --stopped-cases 3 --specialists 9 --full-time 14 --part-time 4 --rotators 6)
XDG_DATA_HOME="$work/linux-settings" "$host/app/pelka_book_cli" "${sample[@]}" \
  --patient-file examples/cases_with_incidents_2025.csv --out "$work/linux-report.txt"
in_wine "$(windows_path "$PWD/$windows/app/pelka_book_cli.exe")" "${sample[@]}" \
  --patient-file "$(windows_path "$PWD/examples/cases_with_incidents_2025.csv")" \
  --out "$(windows_path "$work/windows-report.txt")" 2>"$work/windows-report.log" || true
if [ ! -s "$work/linux-report.txt" ] || ! cmp "$work/linux-report.txt" "$work/windows-report.txt"; then
  cat "$work/windows-report.log" >&2
  echo "The Windows command line's sample report differs from the Linux one." >&2
  exit 1
fi
echo "Under Wine: every test program passes, every CP932 conversion equals the Linux build's" \
     "($(stat -c %s "$work/linux.bin") bytes), and so does the sample report ($(stat -c %s "$work/linux-report.txt") bytes)."
