#!/bin/sh
# Start-up to the first drawn graph: zNT (on a copy of the delivered table, its own engine
# configuration) against a bare Qt window, both ending right after their first paint
# (ZNT_EXIT_AFTER_FIRST_GRAPH for zNT), measured side by side with hyperfine under a real
# X server: $DISPLAY if set, else an Xvfb started on :72 with openbox.
# zNT's figure includes its first-tick timer (100 ms) before the graph is drawn.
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
hyperfine -N --warmup 3 --runs "${RUNS:-30}" \
  "env ZNT_EXIT_AFTER_FIRST_GRAPH=1 $scratch/zNT-startup-bench" \
  "env ZNT_EXIT_AFTER_FIRST_GRAPH=1 $build/bin/bare_qt_window"
