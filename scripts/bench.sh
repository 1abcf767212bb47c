#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Dovra in Release with its benchmarks and prints one table: every operation a collector
# does, for 100,000 and 1,000,000 caps (or the sizes given, e.g.
# "sh scripts/bench.sh --records 1000,10000 --runs 3"). The start-up and the open also run the
# real program in a virtual X server (Xvfb), driven by keyboard and mouse through xdotool.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-packages.sh $(cat scripts/build-packages.txt) xvfb xdotool
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDOVRA_BUILD_BENCH=ON -DDOVRA_BUILD_TESTS=OFF
cmake --build build-bench -j "$(nproc)" --target dovra_bench dovra
build-bench/bench/dovra_bench "$@"
