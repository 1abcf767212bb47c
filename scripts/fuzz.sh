#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer, makes the
# seed corpus and runs each target for the given number of seconds (60 by default). Fails on
# the first finding; libFuzzer leaves the input that caused it in build-fuzz/findings/<target>/.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDOVRA_FUZZ=ON -DDOVRA_BUILD_TESTS=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_collection_reader fuzz_trade_list fuzz_png \
    fuzz_bmp fuzz_scan_reader fuzz_seeds
sh scripts/fuzz-corpus.sh build-fuzz/corpus
for target in collection_reader trade_list png bmp scan_reader; do
    mkdir -p "build-fuzz/findings/$target"
    build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="build-fuzz/findings/$target/" -print_final_stats=1 \
        "build-fuzz/corpus/$target"
done
