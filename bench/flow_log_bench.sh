#!/bin/sh
# Whole-process zntcli flow-log on 8 passes of 10^5 samples each (index step 0.01 m, made by
# bench/make_passes.py), 0.5 m bins, measured with hyperfine: the text table, JSON with the
# LAS and CSV files, and the same with the PNG plot (which loads the drawing module).
# Usage: bench/flow_log_bench.sh BUILD_DIR   (e.g. build)
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$here/make_passes.py" "$scratch" 8 100000
cli="$build/bin/zntcli flow-log --speed LSPD --value SPIN --step 0.5 --id 62 --zone 1000:1400 --zone 1600:2000"
hyperfine -N --warmup 3 --runs "${RUNS:-30}" \
  "$cli $scratch/pass1.las $scratch/pass2.las $scratch/pass3.las $scratch/pass4.las $scratch/pass5.las $scratch/pass6.las $scratch/pass7.las $scratch/pass8.las" \
  "$cli --json --las $scratch/out.las --csv $scratch/out.csv $scratch/pass1.las $scratch/pass2.las $scratch/pass3.las $scratch/pass4.las $scratch/pass5.las $scratch/pass6.las $scratch/pass7.las $scratch/pass8.las" \
  "$cli --plot $scratch/out.png $scratch/pass1.las $scratch/pass2.las $scratch/pass3.las $scratch/pass4.las $scratch/pass5.las $scratch/pass6.las $scratch/pass7.las $scratch/pass8.las"
