#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKA_BUILD_TESTS=OFF -DPELKA_BUILD_BENCH=OFF
cmake --build build --target pelka_book pelka_book_cli
exec ./build/app/pelka_book "$@"
