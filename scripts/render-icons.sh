#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program's icon from packaging/icons/dovra.svg at every size the desktop asks for.
# Run it after changing the SVG and commit the PNGs (package librsvg2-bin).
set -eu
cd "$(dirname "$0")/../packaging/icons"
for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" dovra.svg -o "dovra-$size.png"
done
