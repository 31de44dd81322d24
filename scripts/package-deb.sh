#!/usr/bin/env bash
# Builds the programs for release (trained: scripts/build-trained.sh) and
# writes dist/pelka-book_<version>_amd64.deb
# (the window, the command line, the desktop entry, the metainfo and the icon;
# the dependencies are found by dpkg-shlibdeps). Then checks the package: its
# command line, unpacked into a temporary folder, must write the same report
# from the bundled sample as the one in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
missing=()
for p in dpkg-dev file; do  # dpkg-shlibdeps, and what CPack sorts the files with
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A release build guided by the command line's training runs.
bash scripts/build-trained.sh build-deb -DCMAKE_INSTALL_PREFIX=/usr -DPELKA_BUILD_TESTS=OFF -DPELKA_BUILD_BENCH=OFF
(cd build-deb && cpack -G DEB)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build-deb/CPackConfig.cmake)
deb=pelka-book_${version}_amd64.deb
mkdir -p dist
cp "build-deb/$deb" "dist/$deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "dist/$deb" "$work/root"
for f in usr/bin/pelka_book usr/bin/pelka_book_cli \
         usr/share/applications/org.pelka_book.pelka_book.desktop \
         usr/share/metainfo/org.pelka_book.pelka_book.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/org.pelka_book.pelka_book.svg; do
  [ -f "$work/root/$f" ] || { echo "The package lacks /$f" >&2; exit 1; }
done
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
