#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Turns the project's CHANGELOG.md into the changelog a Debian package carries, in Debian's own
# format and compressed as Debian asks (gzip -9n, so the same input gives the same bytes).
# Usage: make-changelog.sh CHANGELOG.md PACKAGE "NAME <ADDRESS>" OUTPUT.gz
set -eu
[ $# -eq 4 ] || {
    echo "usage: $0 CHANGELOG.md PACKAGE MAINTAINER OUTPUT.gz" >&2
    exit 2
}
input="$1"
package="$2"
maintainer="$3"
output="$4"
text="$output.text"
trap 'rm -f "$text" "$output.part"' EXIT

# Each release: "## VERSION (YYYY-MM-DD)", then items "- text" continued by lines indented by two
# blanks. Anything else inside a release is refused rather than dropped.
awk -v package="$package" -v maintainer="$maintainer" -v source="$input" '
function fail(message) {
    printf "%s:%d: %s\n", source, NR, message > "/dev/stderr"
    failed = 1
    exit 1
}
function close_release() {
    if (version == "") return
    if (items == 0) fail("release " version " lists no change")
    command = "LC_ALL=C date -u -R -d " date
    if ((command | getline stamp) <= 0) fail("cannot read the date " date)
    close(command)
    printf "\n -- %s  %s\n", maintainer, stamp
}
/^## / {
    close_release()
    if (!match($0, /^## [0-9][0-9A-Za-z.+~]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/))
        fail("a release heading is \"## VERSION (YYYY-MM-DD)\"")
    version = $2
    date = substr($3, 2, 10)
    if (releases++) print ""
    printf "%s (%s) unstable; urgency=medium\n\n", package, version
    items = 0
    next
}
version == "" { next }
/^- / { print "  * " substr($0, 3); items++; check_length(); next }
/^  [^ ]/ && items > 0 { print "    " substr($0, 3); check_length(); next }
/^$/ { next }
{ fail("inside a release only items \"- \" and their lines indented by two blanks") }
function check_length() {
    if (length($0) > 78) fail("longer than 78 characters")
}
END {
    if (failed) exit 1
    if (releases == 0) fail("no release heading")
    close_release()
}
' "$input" >"$text"
gzip -9n <"$text" >"$output.part"
mv "$output.part" "$output"
