#!/bin/sh
# Start-up to the first drawn graph: zNT (on a copy of the delivered table, its own engine
# configuration) against a bare Qt window, both ending right after their first paint
# (ZNT_EXIT_AFTER_FIRST_GRAPH for zNT), measured side by side with hyperfine under a real
# X server: $DISPLAY if set, else an Xvfb started on :72 with openbox.
# zNT's figure includes its first-tick timer (100 ms) before the graph is drawn; each round
# ends with the goal's figure, (zNT - 100 ms) / bare window, from the medians and the means.
# ROUNDS rounds (default 1) of RUNS runs each (default 30) alternate the two programs'
# measurements, so that a change of the machine's load reaches both.
# Usage: bench/startup_bench.sh BUILD_DIR   (configured with -DZNT_BUILD_BENCH=ON)
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
server=""
manager=""
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:72
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  server=$!
  sleep 1
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    manager=$!
    sleep 0.5
  fi
fi
# The copy has a name of its own: the single-instance guard would otherwise meet any zNT
# running on this desktop.
cp "$build/bin/zNT" "$scratch/zNT-startup-bench"
cp "$here/../data/zNT.DBF" "$scratch/"
export ZNT_ENGINE_CONFIG="$scratch/engine.cfg"
unset QT_QPA_PLATFORM
round=1
while [ "$round" -le "${ROUNDS:-1}" ]; do
  hyperfine -N --warmup 3 --runs "${RUNS:-30}" --export-json "$scratch/round.json" \
    "env ZNT_EXIT_AFTER_FIRST_GRAPH=1 $scratch/zNT-startup-bench" \
    "env ZNT_EXIT_AFTER_FIRST_GRAPH=1 $build/bin/bare_qt_window"
  python3 - "$scratch/round.json" "$round" <<'SUMMARY'
import json, sys
znt, bare = json.load(open(sys.argv[1]))["results"]
for name in ("median", "mean"):
    z, b = znt[name] * 1000, bare[name] * 1000
    print(f"round {sys.argv[2]}, {name}s: zNT {z:.1f} ms, bare window {b:.1f} ms, "
          f"(zNT - 100 ms) / bare = {(z - 100) / b:.2f} (goal <= 1.5)")
SUMMARY
  round=$((round + 1))
done
