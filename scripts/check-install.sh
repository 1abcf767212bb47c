#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks Dovra as a user gets it: installs a built tree into a scratch DESTDIR and validates what
# the desktop reads from it, packs the .deb from the same build, checks its contents and control
# data and has lintian check it, installs it into a scratch root, checks the installed program's
# hardening and manual page, and starts the installed program to its window.
# Usage: check-install.sh BUILD_DIR. Exit 77 (skipped) when a needed tool is missing.
set -eu
build="$(cd "$1" && pwd)"
id=org.dovra.Dovra
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed (see scripts/test.sh for the packages)" >&2
            exit 77
        fi
    done
}
# Width and height of a PNG, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
# The package names in a Depends field, one a line, without versions and with only the first of
# alternatives.
package_names() {
    echo "$1" | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/[[:space:]]//g' | grep -v '^$' || true
}
# The package that installed a file. With /usr merged, dpkg may know the file by its other path.
package_of() {
    for candidate in "$1" "${1#/usr}" "/usr$1"; do
        owner="$(dpkg-query -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p')"
        if [ -n "$owner" ]; then
            echo "$owner"
            return 0
        fi
    done
    return 1
}
# Files the installed tree must hold, relative to the prefix /usr.
check_tree() {
    root="$1"
    [ -x "$root/usr/bin/dovra" ] || fail "$root: no usr/bin/dovra"
    for file in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
        share/icons/hicolor/scalable/apps/dovra.svg; do
        [ -s "$root/usr/$file" ] || fail "$root: no usr/$file"
    done
    for size in 16 32 48 64 128 256; do
        png="$root/usr/share/icons/hicolor/${size}x${size}/apps/dovra.png"
        [ -s "$png" ] || fail "no $png"
        [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
    done
}

need cmake cpack desktop-file-validate appstreamcli dpkg-deb dpkg dpkg-shlibdeps \
    dpkg-parsechangelog lintian hardening-check man objdump ldd

# The installed tree, and what the desktop and the software centres read from it.
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$scratch/destdir"
desktop="$scratch/destdir/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=dovra' "$desktop" || fail "Exec is not dovra"
grep -qx 'Icon=dovra' "$desktop" || fail "Icon is not the installed dovra"
grep -qx 'Categories=Office;Database;' "$desktop" || fail "Categories"
grep -q '^Keywords\[de\]=.*Kronkorken;' "$desktop" || fail "no German keywords"
appstreamcli validate --no-net "$scratch/destdir/usr/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"

# The package, from the same build.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$scratch"/package/*.deb)"
[ "$(dpkg-deb -f "$deb" Package)" = dovra ] || fail "package name"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
depends_names="$(package_names "$depends")"
in_depends() {
    echo "$depends_names" | grep -qx "$1"
}
# Every library the packed program links comes from a package that Depends names.
dpkg-deb -x "$deb" "$scratch/unpacked"
packed="$scratch/unpacked/usr/bin/dovra"
ldd "$packed" >"$scratch/ldd.txt" || fail "ldd $packed"
linked="$(objdump -p "$packed" | awk '$1 == "NEEDED" { print $2 }')"
[ -n "$linked" ] || fail "objdump finds no library that the program links"
library_packages=""
for library in $linked; do
    path="$(awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }' "$scratch/ldd.txt")"
    [ -f "$path" ] || fail "$library, which the program links, is not found here"
    owner="$(package_of "$path")" || fail "no package holds $path, which the program links"
    in_depends "$owner" || fail "Depends lacks $owner, which holds $library"
    library_packages="$library_packages $owner"
done
# What the program loads only at run time (translations, fonts) no library names: the build
# declares it, and Depends names all of that too.
runtime="$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
runtime_names="$(package_names "$runtime")"
runtime_list="$(echo "$runtime_names" | tr '\n' ' ')"
[ -n "$runtime_names" ] || fail "the build declares no package that the program loads at run time"
for package in $runtime_names; do
    in_depends "$package" || fail "Depends lacks $package, which the program loads at run time"
done
# Every package Depends names is one of these, and is installed on this machine, where the tests
# ran the same program with it.
accounted_for=" $library_packages $runtime_list"
for package in $depends_names; do
    case "$accounted_for" in
    *" $package "*) ;;
    *) fail "Depends names $package: no library the program links, nor declared for run time" ;;
    esac
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        fail "Depends names $package, which is not installed here"
done
echo "Depends: the package of each linked library, and for run time $runtime_list"
dpkg-deb -c "$deb" >"$scratch/contents.txt"
grep ' \./usr/bin/dovra$' "$scratch/contents.txt" >/dev/null || fail "no /usr/bin/dovra in the package"
for file in share/doc/dovra/copyright share/doc/dovra/changelog.gz share/man/man1/dovra.1.gz \
    share/man/en/man1/dovra.1.gz; do
    grep -q " \./usr/$file\$" "$scratch/contents.txt" || fail "no /usr/$file in the package"
done

# Debian's own checks. Informational tags are shown but do not fail; errors and warnings do.
lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>&1 ||
    { cat "$scratch/lintian.txt" >&2; fail "lintian"; }
grep -q '^[EW]: ' "$scratch/lintian.txt" && { cat "$scratch/lintian.txt" >&2; fail "lintian"; }
echo "lintian: no error, no warning"
sed 's/^/  /' "$scratch/lintian.txt"

# The package carries the version the sources agree on (scripts/check-version.sh): in its control
# data, its changelog's newest entry and the newest release the software centres show.
version="$(dpkg-deb -f "$deb" Version)"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/dovra/changelog.gz | gzip -dc \
    >"$scratch/changelog" || fail "cannot read the packaged changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's newest entry is not version $version"
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Maintainer)" = "$maintainer" ] ||
    fail "the changelog's newest entry is not signed by the package's maintainer"
grep -q "<release version=\"$version\"" "$scratch/destdir/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no release $version"

# Installed into a scratch root by dpkg itself; the root lacks the libraries, not the files.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# What a host's dpkg settings leave out (slim images drop manual pages and documentation) is
# taken in here: this checks what the package delivers.
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null \
    --path-include='/usr/share/man/*' --path-include='/usr/share/doc/dovra/*' -i "$deb" \
    >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg --root -i"; }
check_tree "$root"
dpkg --root="$root" -L dovra | grep -qx /usr/share/applications/$id.desktop ||
    fail "dpkg does not list the desktop entry"
program="$root/usr/bin/dovra"

# Built as Debian builds: fortified, stack-protected, PIE, read-only relocations bound at start.
# Control-flow protection is not asked for: Debian 12's C start files carry no IBT/SHSTK marks,
# so the linker drops them from every program linked there, Debian's own included.
hardening-check --nocfprotection "$program" || fail "hardening-check"

# `man dovra` finds the German page, `man -L en dovra` the English one, and each renders without
# a warning from man or groff.
man_dir="$root/usr/share/man"
# Usage: show_manual_page LANGUAGE_NAME EXPECTED_FILE [MAN_OPTION...]
show_manual_page() {
    language="$1"
    expected="$2"
    shift 2
    found="$(MANPATH="$man_dir" LC_ALL=C.UTF-8 man "$@" -w dovra)" || found=""
    [ "$found" = "$expected" ] || fail "man $* dovra shows '$found', not $expected"
    MANPATH="$man_dir" LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man "$@" --warnings dovra \
        >"$scratch/man-$language.txt" 2>"$scratch/man-$language.err" || fail "man $* dovra"
    [ ! -s "$scratch/man-$language.err" ] ||
        fail "man $* dovra warns: $(cat "$scratch/man-$language.err")"
}
show_manual_page de "$man_dir/man1/dovra.1.gz"
show_manual_page en "$man_dir/en/man1/dovra.1.gz" -L en
for heading in BEZEICHNUNG SAMMLUNGSDATEI SICHERUNG "FEHLER MELDEN"; do
    grep -q "^$heading" "$scratch/man-de.txt" || fail "the German manual page has no $heading"
done
for heading in NAME "COLLECTION FILE" BACKUP "REPORTING BUGS"; do
    grep -q "^$heading" "$scratch/man-en.txt" || fail "the English manual page has no $heading"
done
address="$(echo "$maintainer" | sed 's/.*<\(.*\)>.*/\1/')"
for language in de en; do
    grep -qF "$address" "$scratch/man-$language.txt" ||
        fail "the $language manual page does not name $address for reports"
    grep -q "Dovra $version" "$scratch/man-$language.txt" ||
        fail "the $language manual page is not that of version $version"
done
echo "hardening-check and both manual pages: all right"

# Without a display it says where it is, since it is not on the PATH.
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH=/usr/bin:/bin LANG=C \
    "$program" 2>"$scratch/no-display.txt"; then
    fail "started without a display"
fi
grep -qF "xvfb-run -a $program" "$scratch/no-display.txt" ||
    fail "the notice does not name $program: $(cat "$scratch/no-display.txt")"

# Started to its window, offscreen: on a virtual X display when there is one to be had, where the
# window can be found by its title; otherwise on Qt's offscreen platform, alive after 5 seconds.
if command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
    LANG=C xvfb-run -a sh -c '
        "$1" & pid=$!
        found=$(timeout 60 xdotool search --sync --onlyvisible --name "^Dovra\$" | head -n 1)
        kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
        [ -n "$found" ]' sh "$program" || fail "no window titled Dovra within 60 seconds"
    echo "the installed program showed its window"
else
    LANG=C QT_QPA_PLATFORM=offscreen "$program" & pid=$!
    sleep 5
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended on the offscreen platform"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "the installed program ran offscreen (xvfb-run or xdotool missing: its window was not looked for)"
fi
echo "install, desktop entry, metainfo, package, lintian, hardening and manual pages: all right"
