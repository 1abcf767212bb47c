#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Dovra and starts it. Without a display it says so first, then builds, so the command it
# names can be run right afterwards.
set -eu
cd "$(dirname "$0")/.."
program="$(pwd)/build-release/app/dovra"
display=yes
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    display=
    echo "Keine Anzeige gefunden: bitte in einer Desktop-Sitzung starten, oder nach dem Bauen ohne Bildschirm" >&2
    echo "mit »xvfb-run -a '$program'« oder »QT_QPA_PLATFORM=vnc '$program'« (VNC-Betrachter auf Port 5900)." >&2
fi
sh scripts/install-packages.sh $(cat scripts/build-packages.txt)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DDOVRA_BUILD_TESTS=OFF
cmake --build build-release -j "$(nproc)" --target dovra
[ -n "$display" ] || exit 1
exec "$program"
