# SPDX-License-Identifier: MIT
# Sourced by the Windows scripts: builds the project for Windows with
# mingw-w64 and the static Qt for Windows, and drives 64-bit Wine. Wine can
# return 0 for a program that never ran, so callers judge what the programs
# wrote, never Wine's exit code.

qt_prefix=/opt/qt-6.4.2-mingw64-static

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# Installs those of the given Debian packages that are missing.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# The build for the build machine: scripts/test.sh's when it ran first, as in
# CI, so that nothing is built twice; otherwise a Release build without the
# window in build-wine-host.
host_build=build-wine-host
[ -f build-test/CMakeCache.txt ] && host_build=build-test

# build_host TARGET...: builds targets for the build machine: the CP932 table
# maker that the Windows build runs, the command line whose reports the
# Windows one must equal, and the maker of the training cases.
build_host() {
  if [ "$host_build" = build-wine-host ]; then
    bash scripts/install-deps.sh
    cmake -S . -B build-wine-host -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKA_BUILD_UI=OFF >/dev/null
  fi
  cmake --build "$host_build" --target "$@"
}

# What every Windows build needs: the cross compiler, the static Qt for
# Windows and the build machine's targets TARGET....
prepare_windows_build() {
  install_packages g++-mingw-w64-x86-64-posix googletest librsvg2-bin icoutils
  bash scripts/windows/build-qt.sh
  build_host make_cp932_tables "$@"
}

# configure_windows FOLDER [CMAKE_ARGUMENT...]: a Release build for Windows in
# FOLDER, against the static Qt for Windows.
configure_windows() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DPELKA_CP932_TABLE_MAKER="$PWD/$host_build/text/make_cp932_tables" \
    -DPELKA_BUILD_BENCH=OFF -DCMAKE_INSTALL_BINDIR=. "$@" >/dev/null
}

# build_windows TARGET...: builds targets for Windows (Release, with the
# window and its tests) in build-win.
build_windows() {
  prepare_windows_build
  configure_windows build-win
  cmake --build build-win --target "$@"
}

# The build the Windows packages are made from: trained, without the tests.
release_build=build-win-release

# build_windows_trained TARGET...: builds targets for Windows in
# $release_build, guided by a profile of the command line's training runs
# under Wine, as scripts/build-trained.sh does on Linux: the command line is
# built with counters, runs the training of scripts/training.sh in a
# throwaway Wine prefix, and the targets are built again from the profile.
# Fails unless the trained command line writes the same report of the
# training cases as the counting one.
build_windows_trained() {
  prepare_windows_build make_cases
  configure_windows "$release_build" -DPELKA_BUILD_TESTS=OFF -DPELKA_PROFILE=generate
  cmake --build "$release_build" --target pelka_book_cli
  source scripts/training.sh
  training_work=$(mktemp -d)
  trap 'rm -rf "$training_work"' EXIT
  make_training_cases "$host_build/bench/make_cases" "$training_work" "$release_build/profile"
  new_wine_prefix "$training_work/wine"
  train_on run_windows_cli windows_path "$training_work/train.sjis.csv" "$training_work"
  if ! training_made_a_profile "$training_work" "$release_build/profile"; then
    echo "The Windows training runs made no report or no profile." >&2
    return 1
  fi
  configure_windows "$release_build" -DPELKA_BUILD_TESTS=OFF -DPELKA_PROFILE=use
  cmake --build "$release_build" --target "$@"
  if ! trained_writes_the_same run_windows_cli windows_path "$training_work/train.sjis.csv" "$training_work"; then
    echo "The trained Windows command line writes another report." >&2
    return 1
  fi
  rm -rf "$training_work"
  trap - EXIT
}

# The command line of $release_build under Wine, with the settings folder of
# the training, saying nothing.
run_windows_cli() {
  run_in_wine "$training_work/appdata" "$training_work/temp" "$release_build/app/pelka_book_cli.exe" "$@" \
    >/dev/null 2>&1
}

# The sample of examples/ with the hospital values of scripts/run.sh.
sample_arguments=(--year 2025 --single-file --patient-file examples/cases_with_incidents_2025.csv
  --hospital-type 1 --location 4 --beds 612 --operations 5840 --stopped-cases 3
  --specialists 9 --full-time 14 --part-time 4 --rotators 6)

# windows_path PATH: the path as Windows programs under Wine reach it.
windows_path() {
  local absolute
  absolute=$(realpath -m "$1")
  printf 'Z:%s' "${absolute//\//\\}"
}

# run_in_wine LOCALAPPDATA TEMP PROGRAM [ARGUMENT...]: runs a Windows program
# with its per-user data and temporary folders where given, and waits for its
# end. Wine sets these variables from its profile for a program started from
# Linux, so a batch file sets them and starts the program. (Arguments must
# hold no % or ".)
run_in_wine() {
  local appdata=$1 temp=$2 program=$3
  shift 3
  mkdir -p "$appdata" "$temp"
  local batch=$temp/run.cmd a
  {
    printf '@echo off\r\n'
    printf 'set "LOCALAPPDATA=%s"\r\nset "TEMP=%s"\r\nset "TMP=%s"\r\n' \
      "$(windows_path "$appdata")" "$(windows_path "$temp")" "$(windows_path "$temp")"
    printf '"%s"' "$(windows_path "$program")"
    for a in "$@"; do printf ' "%s"' "$a"; done
    printf '\r\n'
  } >"$batch"
  "$wine" cmd /c "$(windows_path "$batch")" || true
  wineserver_wait
}

# Fails unless every given program imports only DLLs that come with Windows.
check_programs_are_standalone() {
  local exe dll
  for exe in "$@"; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p'); do
      case "${dll,,}" in
        libstdc++*|libgcc*|libwinpthread*|qt6*|libicu*|icu*)
          echo "$exe needs $dll beside it" >&2
          return 1 ;;
      esac
    done
  done
}

# new_wine_prefix FOLDER: a throwaway Wine prefix in FOLDER, so no one's own
# profile is touched; no Mono or Gecko. Sets wine.
new_wine_prefix() {
  install_packages wine64
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  wineserver_wait
}

# Waits until every program of the Wine prefix has ended.
wineserver_wait() {
  local server
  server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  "$server" -w
}

# Removes a run's work folder once the Wine programs in it have ended: Wine
# may still be writing its registry into the prefix when the last program
# returns, and a folder removed under it would fail the run after every
# test passed.
remove_wine_work() {
  local server
  server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  if [ -d "$1/wine" ]; then
    WINEPREFIX="$1/wine" "$server" -k >/dev/null 2>&1 || true
    WINEPREFIX="$1/wine" "$server" -w >/dev/null 2>&1 || true
  fi
  rm -rf "$1" 2>/dev/null || { sleep 1; rm -rf "$1"; } || true
}
