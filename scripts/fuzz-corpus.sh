#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the seed corpus of the fuzz targets in the given folder (build-fuzz/corpus by default):
# generated collections and pictures, and the shared PNG suite when it is there. Needs the
# fuzz build (scripts/fuzz.sh makes it).
set -eu
cd "$(dirname "$0")/.."
out="${1:-build-fuzz/corpus}"
build-fuzz/fuzz/fuzz_seeds "$out"
suite="${DOVRA_TESTDATA_DIR:-../shared/testdata}/pngsuite/png"
if [ -d "$suite" ]; then
    cp "$suite"/*.png "$out/png/"
else
    echo "fuzz-corpus: no picture suite in $suite; the PNG seeds are the generated ones only"
fi
