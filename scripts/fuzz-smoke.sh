#!/usr/bin/env bash
# CI's fuzzing: builds every libFuzzer target with clang and runs each for FUZZ_SECONDS
# (default 60) on a copy of its corpus fuzz/corpus/<name without _fuzz>, all at once.
# Any crash, leak or sanitizer report fails the run and keeps the fuzzer's output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
seconds="${FUZZ_SECONDS:-60}"
build_dir="${BUILD_DIR:-build-fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZNT_BUILD_FUZZ=ON -DZNT_BUILD_TESTS=OFF >/dev/null
mapfile -t targets < <(for source in fuzz/*_fuzz.cpp; do basename "$source" .cpp; done)
cmake --build "$build_dir" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for name in "${targets[@]}"; do
  fuzzer="$build_dir/bin/$name"
  corpus="fuzz/corpus/${name%_fuzz}"
  mkdir -p "$work/$name/corpus"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work/$name/corpus/"
  dict=()
  [ -f "fuzz/${name%_fuzz}.dict" ] && dict=("-dict=fuzz/${name%_fuzz}.dict")
  "$fuzzer" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$work/$name/" "$work/$name/corpus" >"$work/$name/log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second\(s\)' "$work/$name/log" | tail -n 1)"
  else
    echo "$name failed:" >&2
    tail -n 60 "$work/$name/log" >&2
    failed=1
  fi
done
exit "$failed"
