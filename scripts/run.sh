#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds zNT and starts it on the delivered table.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run-only
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZNT_BUILD_TESTS=OFF
cmake --build build
exec build/bin/zNT "$@"
