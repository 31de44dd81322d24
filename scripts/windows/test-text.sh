#!/usr/bin/env bash
# Builds the text layer and its tests for Windows (mingw-w64) and runs them
# under 64-bit Wine: the tests must pass, and the Windows build must convert
# every CP932 byte, byte pair and code point to the same bytes as the Linux
# build. Wine can return 0 for a program that never ran, so what is checked
# is what the programs wrote, never Wine's exit code.
set -euo pipefail
cd "$(dirname "$0")/../.."

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
missing=()
for p in g++-mingw-w64-x86-64-posix wine64 googletest; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
bash scripts/install-deps.sh
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# On Linux: the table maker (run by the Windows build too) and the reference dump.
cmake -S . -B build-wine-host -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKA_BUILD_UI=OFF -DPELKA_BUILD_BENCH=OFF
cmake --build build-wine-host --target make_cp932_tables cp932_dump

cmake -S scripts/windows/text-tests -B build-wine -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/windows/mingw-w64-posix.cmake" \
  -DPELKA_CP932_TABLE_MAKER="$PWD/build-wine-host/text/make_cp932_tables"
cmake --build build-wine

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A throwaway Wine prefix, no profile of anyone's touched; no Mono or Gecko.
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

"$wine" build-wine/pelka_text_tests.exe --gtest_output="xml:Z:$work/results.xml" >"$work/tests.log" 2>&1 || true
cat "$work/tests.log"
if ! grep -Eq '<testsuites tests="[1-9][0-9]*" failures="0" disabled="0" errors="0"' "$work/results.xml" 2>/dev/null; then
  echo "The text tests did not all pass under Wine." >&2
  exit 1
fi

build-wine-host/tests/text/cp932_dump "$work/linux.bin"
"$wine" build-wine/cp932_dump.exe "Z:$work/windows.bin" || true
if ! cmp "$work/linux.bin" "$work/windows.bin"; then
  echo "The Windows build converts differently from the Linux build." >&2
  exit 1
fi
echo "Under Wine: the text tests pass, and every conversion equals the Linux build's ($(stat -c %s "$work/linux.bin") bytes)."
