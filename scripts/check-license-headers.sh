#!/usr/bin/env bash
# Lists the tracked source files without the licence header line
# (SPDX-License-Identifier: MIT among their first three lines) and fails when
# there is any; scripts/add-license-headers.sh adds it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/license-header-files.sh

missing=0
while IFS= read -r f; do
  if ! has_license_line "$f"; then
    echo "$f"
    missing=$((missing + 1))
  fi
done < <(source_files)
if [ "$missing" -gt 0 ]; then
  echo "$missing source files lack the licence header line; run scripts/add-license-headers.sh" >&2
  exit 1
fi
echo "Every source file carries the licence header line."
