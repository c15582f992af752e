#!/usr/bin/env bash
# Renders the bundle icons from icon.svg. Run by hand after editing the SVG; the PNGs and the
# .icns are committed, so building needs neither tool (Debian: librsvg2-bin, icnsutils).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rsvg-convert -w 32 -h 32 icon.svg -o 32x32.png
rsvg-convert -w 128 -h 128 icon.svg -o 128x128.png
rsvg-convert -w 256 -h 256 icon.svg -o 128x128@2x.png
rsvg-convert -w 512 -h 512 icon.svg -o icon.png
rsvg-convert -w 16 -h 16 icon.svg -o "$tmp/16x16.png"
png2icns icon.icns "$tmp/16x16.png" 32x32.png 128x128.png 128x128@2x.png icon.png >/dev/null
