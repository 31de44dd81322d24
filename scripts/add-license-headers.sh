#!/usr/bin/env bash
# Gives every tracked source file that lacks it the licence header line,
#   // SPDX-License-Identifier: MIT      (C++ and the resource script)
#   # SPDX-License-Identifier: MIT       (CMake, shell, Python)
#   ; SPDX-License-Identifier: MIT       (the installer script)
# as its first line, or right after a #! line (and a Python coding line
# after it). Files that have it are left alone, so it can run again at any
# time; scripts/check-license-headers.sh lists the files still without it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/license-header-files.sh

added=0
while IFS= read -r f; do
  has_license_line "$f" && continue
  line="$(comment_of "$f") $license_line_text"
  after=0
  if head -n 1 "$f" | grep -q '^#!'; then
    after=1
    sed -n 2p "$f" | grep -Eq '^#.*coding[:=]' && after=2
  fi
  tmp=$(mktemp "$f.XXXXXX")
  {
    head -n "$after" "$f"
    printf '%s\n' "$line"
    tail -n +"$((after + 1))" "$f"
  } >"$tmp"
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
  added=$((added + 1))
done < <(source_files)
echo "Licence header added to $added files."
