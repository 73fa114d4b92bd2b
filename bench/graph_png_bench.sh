#!/bin/sh
# Whole-process zntcli graph to PNG against the matplotlib script drawing the same plot
# (bench/graph_matplotlib.py, Debian's python3-matplotlib and python3-dbfread), both at
# 1920 x 1080 on the delivered table after a calculation, measured in one hyperfine run;
# then zntcli graph to BMP and zntcli export for comparison.
# Usage: bench/graph_png_bench.sh BUILD_DIR   (e.g. build-bench)
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$here/../data/zNT.DBF" "$scratch/"
"$build/bin/zntcli" calc "$scratch" >/dev/null
hyperfine -N --warmup 3 --runs "${RUNS:-30}" \
  "/usr/bin/python3 $here/graph_matplotlib.py $scratch $scratch/matplotlib.png" \
  "$build/bin/zntcli graph $scratch --size 1920x1080 --out $scratch/znt.png" \
  "$build/bin/zntcli graph $scratch --size 1920x1080 --out $scratch/znt.bmp" \
  "$build/bin/zntcli export $scratch --size 1920x1080"
