#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows programs (Release, trained on the command line's own
# runs under Wine, linked statically with the Qt for Windows of
# scripts/windows/build-qt.sh) and writes
#   dist/pelka_book-<version>-win64.zip        the two programs and the read-me in one folder
#   dist/pelka_book-<version>-win64-setup.exe  the installer (per user, no administrator rights)
# Both programs are single files that need no DLL beside them. Beside them
# are the read-me, the licence and the notices. Two runs on one commit write
# the same bytes: every time in the programs' resources, the zip and the
# installer is SOURCE_DATE_EPOCH (by default the commit's time), the zip's
# members are sorted, and the programs carry no link time.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/cross-build.sh
source scripts/source-date-epoch.sh

install_packages nsis
build_windows_trained pelka_book pelka_book_cli

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$release_build/CPackConfig.cmake")
name=pelka_book-$version-win64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$release_build" --prefix "$stage/$name" --strip >/dev/null
check_programs_are_standalone "$stage/$name"/*.exe
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p dist
rm -f "dist/$name.zip" "dist/$name-setup.exe"
# The zip: members in name order, each with the time of SOURCE_DATE_EPOCH
# (UTC) and fixed attributes, nothing of the packing machine.
python3 - "$stage" "$name" "dist/$name.zip" <<'PY'
import os, sys, time, zipfile
stage, name, out = sys.argv[1:]
when = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    folder = zipfile.ZipInfo(name + "/", when)
    folder.external_attr = 0o40755 << 16 | 0x10
    z.writestr(folder, b"")
    # Every file below the folder (the manual has a folder of its own), in
    # one sorted order, each folder before what it holds.
    top = os.path.join(stage, name)
    members = []
    for here, folders, files in os.walk(top):
        relative = os.path.relpath(here, top)
        prefix = "" if relative == "." else relative.replace(os.sep, "/") + "/"
        members += [(prefix + d + "/", None) for d in folders]
        members += [(prefix + f, os.path.join(here, f)) for f in files]
    for member, path in sorted(members):
        info = zipfile.ZipInfo(f"{name}/{member}", when)
        if path is None:
            info.external_attr = 0o40755 << 16 | 0x10
            z.writestr(info, b"")
            continue
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
PY
makensis -V2 -DVERSION="$version" -DSTAGE="$stage/$name" -DICON="$PWD/$release_build/windows_icon/pelka_book.ico" \
  -DOUTFILE="$PWD/dist/$name-setup.exe" packaging/windows/pelka_book.nsi
ls -l "dist/$name.zip" "dist/$name-setup.exe"
