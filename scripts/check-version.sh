#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# One version everywhere the sources state it: the build's own (CMake's project version, which the
# .deb takes), the newest entry of CHANGELOG.md, the newest release of the AppStream metainfo (on
# the changelog's date), the header of both manual pages and the package file the README installs.
# Needs no build and no packaging tool, so it runs wherever the tests do; what the built package
# carries is checked against these in scripts/check-install.sh.
# Usage: check-version.sh SOURCE_DIR VERSION
set -eu
[ $# -eq 2 ] || {
    echo "usage: $0 SOURCE_DIR VERSION" >&2
    exit 2
}
source="$1"
version="$2"
failed=0

# Usage: expect WHERE STATED EXPECTED WHAT_IS_STATED
expect() {
    if [ "$2" != "$3" ]; then
        echo "FAILED: $1 states ${2:-no $4}, expected $3" >&2
        failed=1
    fi
}

heading="$(grep -m 1 '^## ' "$source/CHANGELOG.md" || true)"
expect "CHANGELOG.md's newest entry" "$(echo "$heading" | sed -n 's/^## \([^ ]*\) (.*)$/\1/p')" \
    "$version" version
changelog_date="$(echo "$heading" | sed -n 's/^## [^ ]* (\(.*\))$/\1/p')"

metainfo="$source/packaging/org.dovra.Dovra.metainfo.xml"
release="$(grep -m 1 -o '<release [^>]*>' "$metainfo" || true)"
release_version="$(echo "$release" | sed -n 's/.* version="\([^"]*\)".*/\1/p')"
expect "the metainfo's newest release" "$release_version" "$version" version
release_date="$(echo "$release" | sed -n 's/.* date="\([^"]*\)".*/\1/p')"
expect "the metainfo's newest release" "$release_date" "$changelog_date" date

for page in man/dovra.1 man/en/dovra.1; do
    expect "$page" "$(sed -n 's/^\.TH [^"]*"Dovra \([^"]*\)".*/\1/p' "$source/$page")" "$version" \
        "version in its .TH line"
done

# Every package file the README names, as a reader copies it into a command.
for stated in $(grep -o 'dovra_[0-9][^_ ]*_[a-z0-9]*\.deb' "$source/README.md" |
    sed 's/^dovra_\([^_]*\)_.*/\1/'); do
    expect "a package file name in README.md" "$stated" "$version" version
done

[ "$failed" -eq 0 ] || exit 1
echo "version $version in CMakeLists.txt, CHANGELOG.md, the metainfo, the manual pages, README.md"
