#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes /opt/qt-6.4.2-mingw64-static: Qt 6.4.2 qtbase (Core, Gui, Widgets,
# Test, the Windows platform plugin), static, release, for x86_64-w64-mingw32,
# which the Windows programs are linked with.
#
#   bash scripts/windows/build-qt.sh                unpack the prebuilt copy, or build
#   bash scripts/windows/build-qt.sh --from-source  always build from source
#   bash scripts/windows/build-qt.sh --cached-only  never build: exit 3 when
#                                                   there is no prebuilt copy
#
# The prebuilt copy is qt-6.4.2-mingw64-static.tar.xz in the folder
# PELKA_QT_CACHE (default: ../shared/cache beside the project folder); it is
# used only when its checksum is the one below. Otherwise Qt is built from
# Debian's own qt6-base source package with Debian's mingw-w64 compilers and
# the host tools of the installed qt6-base-dev: about 26 minutes on one core.
# Both ways give the same prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."
project=$PWD

prefix=/opt/qt-6.4.2-mingw64-static
tarball_name=qt-6.4.2-mingw64-static.tar.xz
tarball_sha256=26c59af785c9750d2b0051987d3976557bea2e8f32df4fef4111ef18052149f8
cache=${PELKA_QT_CACHE:-$project/../shared/cache}
source_version=6.4.2+dfsg-10
source_dir=/opt/src/qt6-base-6.4.2+dfsg
build_dir=/opt/build/qt6-base-mingw

from_source=no
case "${1:-}" in
  "") ;;
  --from-source) from_source=yes ;;
  --cached-only) from_source=never ;;
  *) echo "usage: $0 [--from-source|--cached-only]" >&2; exit 2 ;;
esac

source scripts/windows/cross-build.sh  # install_packages, as_root

# What the Windows build links with; all of it is there once Qt is complete.
prefix_is_complete() {
  local f
  for f in lib/cmake/Qt6/qt.toolchain.cmake lib/libQt6Core.a lib/libQt6Gui.a lib/libQt6Widgets.a \
           lib/libQt6Test.a plugins/platforms/libqwindows.a mingw-w64-posix.cmake; do
    [ -f "$prefix/$f" ] || return 1
  done
}

cache_matches() {
  [ -f "$cache/$tarball_name" ] || return 1
  local actual
  actual=$(sha256sum "$cache/$tarball_name" | cut -d' ' -f1)
  if [ "$actual" != "$tarball_sha256" ]; then
    echo "The prebuilt Qt in $cache has another checksum ($actual); building from source." >&2
    return 1
  fi
}

unpack_cache() {
  echo "Unpacking the prebuilt Qt from $cache/$tarball_name"
  "${as_root[@]}" rm -rf "$prefix"
  "${as_root[@]}" tar -C / -xJf "$cache/$tarball_name"
}

# The machine's own archive, as a source entry in a file of its own that is
# removed again as soon as the source is fetched.
source_list=/etc/apt/sources.list.d/pelka-qt-source.sources
remove_source_entry() {
  if [ -f "$source_list" ]; then
    "${as_root[@]}" rm -f "$source_list"
    "${as_root[@]}" apt-get update -qq || true
  fi
}

add_source_entry() {
  local entries=""
  shopt -s nullglob
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$source_list" ] && continue
    # deb822 files: each stanza that is a "deb" entry, retyped as "deb-src".
    entries+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[ \t]*deb([ \t]|\n|$)/ {
                      sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' "$f")$'\n'
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # One-line files: "deb [options] uri suite components".
    while read -r type rest; do
      [ "$type" = "deb" ] || continue
      read -r -a words <<<"$rest"
      local options="" uri suite
      if [[ "${words[0]}" == \[* ]]; then
        options=${words[0]}; words=("${words[@]:1}")
      fi
      uri=${words[0]}; suite=${words[1]}
      entries+=$'Types: deb-src\nURIs: '"$uri"$'\nSuites: '"$suite"$'\nComponents: '"${words[*]:2}"$'\n'
      [[ "$options" == *signed-by=* ]] && entries+="Signed-By: $(sed 's/.*signed-by=\([^] ]*\).*/\1/' <<<"$options")"$'\n'
      entries+=$'\n'
    done <"$f"
  done
  shopt -u nullglob
  if [ -z "${entries//[$'\n']/}" ]; then
    echo "No deb entry found to add a source entry for." >&2
    exit 1
  fi
  printf '%s' "$entries" | "${as_root[@]}" tee "$source_list" >/dev/null
  "${as_root[@]}" apt-get update
}

fetch_source() {
  [ -d "$source_dir" ] && return 0
  trap remove_source_entry EXIT
  add_source_entry
  "${as_root[@]}" mkdir -p /opt/src
  (cd /opt/src && "${as_root[@]}" apt-get source "qt6-base=$source_version")
  remove_source_entry
  trap - EXIT
}

build_from_source() {
  install_packages dpkg-dev perl
  fetch_source
  "${as_root[@]}" rm -rf "$prefix" "$build_dir"
  "${as_root[@]}" mkdir -p "$prefix" "$build_dir"
  "${as_root[@]}" cp "$project/scripts/windows/mingw-w64-posix.cmake" "$prefix/mingw-w64-posix.cmake"
  # The libraries, and the programs linked with them, carry no build folder names.
  local map="-ffile-prefix-map=$source_dir=qtbase -ffile-prefix-map=$build_dir=qtbase-build"
  cd "$build_dir"
  "${as_root[@]}" "$source_dir/configure" -prefix "$prefix" -release -static \
    -xplatform win32-g++ -qt-host-path /usr -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-feature-sql -no-feature-network -no-feature-printsupport \
    -no-feature-concurrent -no-feature-xml -no-feature-vulkan \
    -- -G Ninja -DFEATURE_tabletevent=OFF \
       -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
       "-DCMAKE_TOOLCHAIN_FILE=$prefix/mingw-w64-posix.cmake" \
       "-DCMAKE_C_FLAGS=$map" "-DCMAKE_CXX_FLAGS=$map"
  "${as_root[@]}" ninja
  "${as_root[@]}" cmake --install .
  cd "$project"
}

# The cross compilers (posix threads: the win32 ones have no std::thread) and
# the host tools that both ways need.
install_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix cmake ninja-build \
  qt6-base-dev xz-utils

if [ "$from_source" != yes ] && prefix_is_complete; then
  echo "Qt for Windows is already in $prefix"
  exit 0
fi
if [ "$from_source" != yes ] && cache_matches; then
  unpack_cache
elif [ "$from_source" = never ]; then
  echo "No prebuilt Qt for Windows in $cache." >&2
  exit 3
else
  build_from_source
fi
if ! prefix_is_complete; then
  echo "Qt for Windows is incomplete in $prefix" >&2
  exit 1
fi
echo "Qt for Windows is in $prefix"
