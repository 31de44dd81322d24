#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shows that the release artefacts are reproducible: runs scripts/release.sh
# twice on the commit checked out, each from scratch, and compares the two
# dist/SHA256SUMS. Fails, naming the artefacts that differ, unless every byte
# is the same. Takes as long as two releases.
#
#   bash scripts/check-reproducible.sh [--against-dist]
#
# With --against-dist the artefacts already in dist/ (as CI's package legs
# leave them) stand for the first release, so it takes one release.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/source-date-epoch.sh

version=$(sed -n 's/^project(pelka_book VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
artefacts=("pelka-book_${version}_amd64.deb" "pelka_book-$version-win64.zip" "pelka_book-$version-win64-setup.exe")
keep=$(mktemp -d)
trap 'rm -rf "$keep"' EXIT
if [ "${1:-}" = --against-dist ]; then
  (cd dist && sha256sum "${artefacts[@]}") >"$keep/first"
else
  bash scripts/release.sh
  cp dist/SHA256SUMS "$keep/first"
fi
bash scripts/release.sh
if cmp -s "$keep/first" dist/SHA256SUMS; then
  echo "Reproducible: both builds of $(git rev-parse --short HEAD) have these checksums:"
  cat dist/SHA256SUMS
else
  echo "Not reproducible: the artefacts differ between two builds of one commit:" >&2
  diff "$keep/first" dist/SHA256SUMS >&2 || true
  exit 1
fi
