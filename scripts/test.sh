#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Dovra with its tests and runs every test; then the picture tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, since pictures come from anywhere, and the
# fuzzers for a minute each.
set -eu
cd "$(dirname "$0")/.."
# python3 and poppler-utils read the exports back in the tests; libopencv-imgcodecs-dev passes
# the generated trays of the scan tests through JPEG; chromium, its driver and Selenium open the
# HTML catalogue in a real browser.
sh scripts/install-packages.sh $(cat scripts/build-packages.txt) libgtest-dev libgmock-dev \
    python3 poppler-utils clang-14 libclang-rt-14-dev libopencv-imgcodecs-dev \
    chromium chromium-driver python3-selenium
# For checking the installed program and its .deb (scripts/check-install.sh: lintian,
# hardening-check from devscripts, man), which skips what it cannot check without them, and the
# start under valgrind (scripts/check-valgrind.sh).
sh scripts/install-packages.sh desktop-file-utils appstream dpkg-dev xvfb xauth xdotool valgrind \
    lintian devscripts man-db ||
    echo "Some packages for checking the installation could not be installed." >&2
jobs="$(nproc)"
sh scripts/check-layers.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDOVRA_SANITIZE=ON
# Only what the sanitized run needs: building every test a second time would double the wait.
cmake --build build-sanitize -j "$jobs" --target default_picture_test png_decoder_test \
    picture_file_test picture_scaling_test bmp_decoder_test
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L pictures
sh scripts/fuzz.sh 60
