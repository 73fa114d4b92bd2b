#!/usr/bin/env bash
# CI's source checks: clang-format over every C++ source, then the clang-tidy checks of
# .clang-tidy over the libraries and programs. Both must be silent. BUILD_DIR names a
# configured build whose compile_commands.json clang-tidy reads (configured here if absent).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"

build_dir="${BUILD_DIR:-build-test}"
if [ ! -f "$build_dir/compile_commands.json" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Generated sources (moc, resources) must exist before clang-tidy reads the includes.
cmake --build "$build_dir" >/dev/null

# Every folder that builds part of a program, not the tests, benchmarks and fuzzers.
folders=()
for list in */CMakeLists.txt; do
  folder="${list%%/*}"
  case "$folder" in tests | bench | fuzz | data | cmake | build*) continue ;; esac
  folders+=("$folder")
done
pattern="$PWD/($(IFS='|'; echo "${folders[*]}"))/.*\.cpp$"
echo "clang-tidy: ${folders[*]}"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
# The compile database may hold GCC's link-time optimisation flags, which mean nothing to
# clang's front end.
run-clang-tidy -p "$build_dir" -j "${TIDY_JOBS:-$(nproc)}" -quiet \
  -extra-arg=-Wno-ignored-optimization-argument "$pattern" >"$report" 2>&1 || true
if grep -E '(warning|error):' "$report" >/dev/null; then
  grep -E -A3 '(warning|error):' "$report"
  echo "clang-tidy found problems" >&2
  exit 1
fi
echo "clang-tidy: no warnings"
