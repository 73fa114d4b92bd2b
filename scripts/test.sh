#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds zNT with warnings as errors and runs the whole
# test suite. BUILD_DIR and extra CMake options (e.g. -DZNT_SANITIZE=ON) may be given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir="${BUILD_DIR:-build-test}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZNT_WERROR=ON "$@"
cmake --build "$build_dir"
# The tests never touch the real per-user engine configuration.
export ZNT_ENGINE_CONFIG="$PWD/$build_dir/test-engine.cfg"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600
