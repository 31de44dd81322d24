#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every tracked C++ file is formatted as .clang-format says;
# lists the files that are not and exits 1. Changes nothing.
#   bash scripts/check-format.sh          check
#   bash scripts/check-format.sh --diff   also show what would change
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "clang-format is not installed (apt-get install clang-format)" >&2
  exit 2
fi
unformatted=0
while IFS= read -r -d '' file; do
  if ! "$format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file"
    [ "${1:-}" = "--diff" ] && "$format" --style=file "$file" | diff -u "$file" - || true
    unformatted=1
  fi
done < <(git ls-files -z -- '*.cpp' '*.h')
exit "$unformatted"
