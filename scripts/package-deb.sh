#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the programs for release (trained: scripts/build-trained.sh, with
# Debian's hardening flags from dpkg-buildflags) and writes
# dist/pelka-book_<version>_amd64.deb
# (the window, the command line, the desktop entry, the metainfo, the icon,
# the manual pages, the licence, the notices, the copyright file and the
# changelog; the dependencies are found by dpkg-shlibdeps). The package is
# reproducible: every time in it is SOURCE_DATE_EPOCH (by default the time of
# the commit), owners are root, members sorted. Then checks the package: it
# holds what it should, lintian finds nothing (scripts/package-deb.sh
# --no-lintian leaves that out), and its command line, unpacked into a
# temporary folder, must write the same report from the bundled sample as the
# one in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
run_lintian=1
[ "${1:-}" = --no-lintian ] && run_lintian=0
bash scripts/install-deps.sh

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
missing=()
for p in dpkg-dev file help2man lintian; do  # dpkg-shlibdeps, what CPack sorts the files with, the manual page
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Every time stamp of the package: the commit's time unless given.
source scripts/source-date-epoch.sh

# Debian's hardening flags (FORTIFY, stack protector, RELRO and BIND_NOW,
# PIE), as a Debian package build would use them; the build type's own
# optimisation (-O3) comes after them and wins.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# A release build guided by the command line's training runs.
bash scripts/build-trained.sh build-deb -DCMAKE_INSTALL_PREFIX=/usr -DPELKA_BUILD_TESTS=OFF -DPELKA_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"
(cd build-deb && cpack -G DEB)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build-deb/CPackConfig.cmake)
deb=pelka-book_${version}_amd64.deb

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CPack's package, made again by dpkg-deb so that it is the same on every
# build of the commit: times clamped to SOURCE_DATE_EPOCH, modes fixed,
# owners root, members sorted, one compressor thread.
dpkg-deb -R "build-deb/$deb" "$work/stage"
find "$work/stage" -type d -exec chmod 0755 {} +
find "$work/stage" -type f -exec chmod 0644 {} +
chmod 0755 "$work/stage"/usr/bin/*
find "$work/stage" -newermt "@$SOURCE_DATE_EPOCH" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
mkdir -p dist
rm -f "dist/$deb"
dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$work/stage" "dist/$deb" >/dev/null

dpkg-deb -x "dist/$deb" "$work/root"
for f in usr/bin/pelka_book usr/bin/pelka_book_cli \
         usr/share/applications/org.pelka_book.pelka_book.desktop \
         usr/share/metainfo/org.pelka_book.pelka_book.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/org.pelka_book.pelka_book.svg \
         usr/share/man/man1/pelka_book.1.gz usr/share/man/man1/pelka_book_cli.1.gz \
         usr/share/doc/pelka-book/LICENSE usr/share/doc/pelka-book/THIRD-PARTY-NOTICES \
         usr/share/doc/pelka-book/copyright usr/share/doc/pelka-book/changelog.gz \
         usr/share/lintian/overrides/pelka-book; do
  [ -f "$work/root/$f" ] || { echo "The package lacks /$f" >&2; exit 1; }
done
cmp LICENSE "$work/root/usr/share/doc/pelka-book/LICENSE"
"$work/root/usr/bin/pelka_book_cli" --version | grep -qx "pelka_book_cli $version" \
  || { echo "The packaged command line does not say version $version" >&2; exit 1; }
if [ "$run_lintian" -eq 1 ]; then
  lintian --fail-on error,warning --display-info "dist/$deb" \
    || { echo "lintian finds fault with dist/$deb (above)" >&2; exit 1; }
fi
dpkg-deb -f "dist/$deb" Depends | grep -q libqt6widgets6 \
  || { echo "The package's dependencies were not found: $(dpkg-deb -f "dist/$deb" Depends)" >&2; exit 1; }

# The sample is spelled for the built-in settings: an empty settings folder.
sample=(--year 2025 --single-file --patient-file examples/cases_with_incidents_2025.csv
  --hospital-type 1 --location 4 --beds 612 --operations 5840 --stopped-cases 3
  --specialists 9 --full-time 14 --part-time 4 --rotators 6)
mkdir "$work/settings"
XDG_DATA_HOME="$work/settings" build-deb/app/pelka_book_cli "${sample[@]}" --out "$work/built.txt"
XDG_DATA_HOME="$work/settings" "$work/root/usr/bin/pelka_book_cli" "${sample[@]}" --out "$work/packaged.txt"
cmp "$work/built.txt" "$work/packaged.txt"
echo "Written and checked: dist/$deb"
