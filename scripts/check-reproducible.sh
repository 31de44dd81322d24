#!/usr/bin/env bash
# Shows that the release artefacts are reproducible: runs scripts/release.sh
# twice on the commit checked out, each from scratch, and compares the two
# dist/SHA256SUMS. Fails, naming the artefacts that differ, unless every byte
# is the same. Takes as long as two releases.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/source-date-epoch.sh

keep=$(mktemp -d)
trap 'rm -rf "$keep"' EXIT
bash scripts/release.sh
cp dist/SHA256SUMS "$keep/first"
bash scripts/release.sh
if cmp -s "$keep/first" dist/SHA256SUMS; then
  echo "Reproducible: both releases of $(git rev-parse --short HEAD) have these checksums:"
  cat dist/SHA256SUMS
else
  echo "Not reproducible: the artefacts differ between two builds of one commit:" >&2
  diff "$keep/first" dist/SHA256SUMS >&2 || true
  exit 1
fi
