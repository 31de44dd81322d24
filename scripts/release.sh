#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release of the commit checked out: every artefact built from
# scratch, each checked, and their checksums.
#
#   bash scripts/release.sh
#
# writes into dist/
#   pelka-book_<version>_amd64.deb          (scripts/package-deb.sh: built, its
#                                            contents, lintian and its command
#                                            line's report checked)
#   pelka_book-<version>-win64.zip          (scripts/windows/test-package.sh:
#   pelka_book-<version>-win64-setup.exe     built, installed, run, compared with
#                                            Linux and uninstalled under Wine)
#   SHA256SUMS                              the checksums of the three
# The version is the one of CMakeLists.txt's project(); every time in the
# artefacts is the commit's (SOURCE_DATE_EPOCH), so two runs on one commit
# write the same SHA256SUMS (scripts/check-reproducible.sh shows it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/source-date-epoch.sh

if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release.sh: the tree has uncommitted changes; the artefacts are not those of the commit." >&2
fi
version=$(sed -n 's/^project(pelka_book VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
artefacts=("pelka-book_${version}_amd64.deb" "pelka_book-$version-win64.zip" "pelka_book-$version-win64-setup.exe")

# From scratch: nothing of an earlier build may find its way in.
rm -rf build-deb build-win-release
for a in "${artefacts[@]}" SHA256SUMS; do rm -f "dist/$a"; done

bash scripts/package-deb.sh
bash scripts/windows/test-package.sh

for a in "${artefacts[@]}"; do
  [ -s "dist/$a" ] || { echo "release.sh: dist/$a was not made" >&2; exit 1; }
done
(cd dist && sha256sum "${artefacts[@]}" >SHA256SUMS)
echo "Release $version (commit $(git rev-parse --short HEAD 2>/dev/null), time $SOURCE_DATE_EPOCH):"
cat dist/SHA256SUMS
