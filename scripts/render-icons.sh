#!/usr/bin/env bash
# Renders the program's icon (data/desktop/icon.svg) to the PNG sizes of the desktop's
# icon theme. Run after changing the SVG; needs librsvg2-bin.
set -euo pipefail
cd "$(dirname "$0")/../data/desktop"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" icon.svg -o "icon-$size.png"
done
