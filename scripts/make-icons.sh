#!/usr/bin/env bash
# Draws the program's icon at the sizes desktops look for, from desktop/pelmor.svg; run it after
# changing the drawing and commit the pictures. Needs rsvg-convert (Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../desktop"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" pelmor.svg --output "pelmor-$size.png"
done
