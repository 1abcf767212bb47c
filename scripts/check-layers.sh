#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Each layer is a library that may use only the layers below it:
#   collection (dovra_core) < picture (dovra_picture) < ui/toolkit (dovra_toolkit) < ui (dovra_ui)
#   < app (dovra_app)
# and beside them scan (dovra_scan), which finds the caps on a scanned tray with OpenCV and uses
# no other layer, so that ui and app may use it.
# This checks every #include of the sources against that order, that the core and the scan
# layer hold no Qt and the pictures no widgets, that the collection's interface names no memory policy, and that
# the core cuts files into lines with one scanner. With a build folder as argument, it also
# builds each library alone, lowest first, so a library that needs more than it links shows up.
set -eu
cd "$(dirname "$0")/.."

failed=0

# check <folder> <allowed prefixes...>: every project header a file of the folder includes must
# lie in the folder itself or under one of the allowed prefixes.
check() {
    folder=$1
    shift
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        grep -o '^#include "[^"]*"' "$file" | sed 's/^#include "//; s/"$//' | while read -r header; do
            case "$header" in
            */*) path=$header ;;
            *) path=$folder/$header ;;
            esac
            ok=0
            case "$path" in "$folder"/*) case "${path#"$folder"/}" in */*) ;; *) ok=1 ;; esac ;; esac
            for prefix in "$@"; do
                case "$path" in "$prefix"/*) ok=1 ;; esac
            done
            if [ $ok -eq 0 ]; then
                echo "$file includes $header, a layer it may not use" >&2
                echo x
            fi
        done
    done | grep -q x && failed=1
    return 0
}

check collection
check picture collection resources
check scan
check ui/toolkit collection picture resources
check ui collection picture resources scan ui/toolkit
check app collection picture resources scan ui/toolkit ui

if grep -l '^#include <Q' collection/*.h collection/*.cpp 2>/dev/null; then
    echo "the files above in collection/ use Qt" >&2
    failed=1
fi
if grep -l '^#include <Q' scan/*.h scan/*.cpp 2>/dev/null; then
    echo "the files above in scan/ use Qt" >&2
    failed=1
fi
if grep -lE '^#include <(QtWidgets/|QWidget|QApplication|QDialog|QLabel)' picture/*.h picture/*.cpp 2>/dev/null; then
    echo "the files above in picture/ use widgets" >&2
    failed=1
fi

# The collection offers the collection's operations; how its memory is had, faulted in and
# given back is the business of RecordStore, CollectionLoader and Mapping.
if grep -nE 'reserve|expectTextBytesPerBlock|fillingBlock|orderRoom|reserveNextBlock|releaseUnusedTextRoom|prefetch|madvise|mmap|hugePage' \
    collection/CapCollection.h >&2; then
    echo "collection/CapCollection.h names memory policy (the lines above)" >&2
    failed=1
fi

# The collection has no current record: where an add goes is the command's to say.
if grep -nE '\<current_?\>|currentPosition' collection/CapCollection.h >&2; then
    echo "collection/CapCollection.h keeps a current record (the lines above)" >&2
    failed=1
fi

# A change acts through what a step is given, never on the whole program.
if grep -nE 'Program *&|struct Program' app/Steps.h app/ChangeSteps.h app/History.h >&2; then
    echo "the step interface names the program (the lines above): a step acts on its target" >&2
    failed=1
fi

# Views hear of changes from the collection itself: nobody reports one by hand, and the program
# builds no collection by the calls that tell nobody. A listener's own declarations are no report.
if grep -nE '\<report(Inserted|Removed|Changed|Opened|OpenTakenBack)\>|(recordsInserted|recordsRemoved|recordsChanged|totalNumbersChanged) *\(' \
    app/*.h app/*.cpp ui/*.cpp ui/toolkit/*.cpp collection/*.cpp 2>/dev/null |
    grep -vE '^collection/CapCollection\.cpp:[0-9]+: *listener->|^[^:]+:[0-9]+:void [A-Za-z]+::|\) override;$' >&2; then
    echo "the lines above report a change by hand: the collection announces its own" >&2
    failed=1
fi
if grep -nE 'ForBuilding *\(' app/*.h app/*.cpp ui/*.h ui/*.cpp ui/toolkit/*.cpp >&2; then
    echo "the lines above change records unannounced" >&2
    failed=1
fi

# One line scanner: under collection/ only RecordLineScanner cuts a file's bytes into lines. The
# plain splitter that tests check it against lives in tests/support/reference and stays there.
if grep -n 'LineSplitter' collection/*.h collection/*.cpp 2>/dev/null; then
    echo "the lines above name a line splitter in collection/: the program has one scanner" >&2
    failed=1
fi
if grep -nE '\<void +([A-Za-z_][A-Za-z0-9_]*::)?feed *\(' collection/*.h collection/*.cpp 2>/dev/null |
    grep -v '^collection/RecordLineScanner\.h:'; then
    echo "the lines above take a file's bytes in blocks beside RecordLineScanner: a second scanner" >&2
    failed=1
fi

if [ $# -gt 0 ]; then
    for library in dovra_core dovra_picture dovra_scan dovra_toolkit dovra_ui dovra_app; do
        cmake --build "$1" --target "$library" >/dev/null || { echo "$library does not build alone" >&2; failed=1; }
    done
fi

[ $failed -eq 0 ] && echo "layers: every include follows collection < picture < ui/toolkit < ui < app, scan < ui"
exit $failed
