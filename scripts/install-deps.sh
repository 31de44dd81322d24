#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building, running and testing need on Debian 12.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config time
  libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6svg6 qt6-translations-l10n fonts-ipafont-gothic
  desktop-file-utils appstream clang-format
)
if [ "${1:-}" = "--with-fuzzers" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
