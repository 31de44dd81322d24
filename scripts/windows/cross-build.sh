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

# The CP932 table maker runs on the build machine: a native build makes it.
build_table_maker() {
  bash scripts/install-deps.sh
  cmake -S . -B build-wine-host -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKA_BUILD_UI=OFF \
    -DPELKA_BUILD_TESTS=OFF -DPELKA_BUILD_BENCH=OFF >/dev/null
  cmake --build build-wine-host --target make_cp932_tables
}

# build_windows FOLDER [CMAKE OPTION...]: configures and builds the project for
# Windows in FOLDER (Release), the programs and whatever the options add.
build_windows() {
  local folder=$1
  shift
  install_packages g++-mingw-w64-x86-64-posix librsvg2-bin icoutils
  bash scripts/windows/build-qt.sh
  build_table_maker
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DPELKA_CP932_TABLE_MAKER="$PWD/build-wine-host/text/make_cp932_tables" \
    -DPELKA_BUILD_BENCH=OFF -DCMAKE_INSTALL_BINDIR=. "$@" >/dev/null
  cmake --build "$folder"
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
