#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built program under valgrind on Qt's offscreen platform, waits until its main
# window has been painted and ends it: valgrind must have seen no error on the way. The
# program has to run under valgrind as it is, with no re-execution or allocator setting of its
# own in the way.
# Usage: sh scripts/check-valgrind.sh <build folder> [seconds to wait, 600 by default]
# Exits 77 (skipped) when valgrind is not installed.
set -u
build=${1:?usage: check-valgrind.sh <build folder> [seconds]}
seconds=${2:-600}
program="$build/app/dovra"
if ! command -v valgrind >/dev/null 2>&1; then
    echo "skipped: valgrind is not installed, the start under valgrind was not checked"
    exit 77
fi
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# Qt's painting log names each flush of a window's contents to the screen; the first flush of
# the main window is the sign that the window is up.
LANG=C QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.widgets.painting=true" \
    valgrind --error-exitcode=1 --log-file="$folder/valgrind" "$program" >"$folder/output" 2>&1 &
pid=$!
started=$(date +%s)
shown=no
while [ $(($(date +%s) - started)) -lt "$seconds" ] && kill -0 $pid 2>/dev/null; do
    if grep -q "Flushing .* of QMainWindow" "$folder/output"; then
        shown=yes
        break
    fi
    sleep 1
done
took=$(($(date +%s) - started))
# Ended the way a session's end or a kill ends it; valgrind still writes its error summary.
kill -TERM $pid 2>/dev/null
wait $pid
status=$?
summary=$(grep "ERROR SUMMARY" "$folder/valgrind" | tail -n 1)
if [ $shown = no ]; then
    echo "the program showed no window under valgrind within ${took} seconds (exit status $status)" >&2
    grep -v "^qt.widgets.painting" "$folder/output" | tail -n 20 >&2
    tail -n 30 "$folder/valgrind" >&2
    exit 1
fi
case "$summary" in
*"ERROR SUMMARY: 0 errors"*) ;;
*)
    echo "valgrind reported errors while the program started:" >&2
    cat "$folder/valgrind" >&2
    exit 1
    ;;
esac
[ "$status" -ne 1 ] || { echo "valgrind ended with its error status" >&2; exit 1; }
echo "the program showed its window under valgrind after ${took} seconds; $summary"
