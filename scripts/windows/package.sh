#!/usr/bin/env bash
# Builds the Windows programs (Release, trained on the command line's own
# runs under Wine, linked statically with the Qt for Windows of
# scripts/windows/build-qt.sh) and writes
#   dist/pelka_book-<version>-win64.zip        the two programs and the read-me in one folder
#   dist/pelka_book-<version>-win64-setup.exe  the installer (per user, no administrator rights)
# Both programs are single files that need no DLL beside them.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/cross-build.sh

install_packages nsis
build_windows_trained pelka_book pelka_book_cli

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$release_build/CPackConfig.cmake")
name=pelka_book-$version-win64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$release_build" --prefix "$stage/$name" --strip >/dev/null
check_programs_are_standalone "$stage/$name"/*.exe

mkdir -p dist
rm -f "dist/$name.zip" "dist/$name-setup.exe"
(cd "$stage" && cmake -E tar cf "$OLDPWD/dist/$name.zip" --format=zip "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage/$name" -DICON="$PWD/$release_build/windows_icon/pelka_book.ico" \
  -DOUTFILE="$PWD/dist/$name-setup.exe" packaging/windows/pelka_book.nsi
ls -l "dist/$name.zip" "dist/$name-setup.exe"
