#!/bin/sh
# Checks Dovra as a user gets it: installs a built tree into a scratch DESTDIR and validates what
# the desktop reads from it, packs the .deb from the same build, checks its contents and control
# data, installs it into a scratch root and starts the installed program to its window.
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

need cmake cpack desktop-file-validate appstreamcli dpkg-deb dpkg dpkg-shlibdeps

# The installed tree, and what the desktop and the software centres read from it.
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$scratch/destdir"
desktop="$scratch/destdir/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=dovra' "$desktop" || fail "Exec is not dovra"
grep -qx 'Icon=dovra' "$desktop" || fail "Icon is not the installed dovra"
grep -qx 'Categories=Office;Database;' "$desktop" || fail "Categories"
appstreamcli validate --no-net "$scratch/destdir/usr/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"

# The package, from the same build.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$scratch"/package/*.deb)"
[ "$(dpkg-deb -f "$deb" Package)" = dovra ] || fail "package name"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# Computed from the libraries the program links, plus what it loads only at run time.
for package in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libpng16-16 qt6-translations-l10n \
    fonts-liberation2; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" || fail "Depends lacks $package"
done
# Every package it names exists on this machine, which runs the same program.
for package in $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//'); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        fail "Depends names $package, which is not installed here"
done
dpkg-deb -c "$deb" >"$scratch/contents.txt"
grep ' \./usr/bin/dovra$' "$scratch/contents.txt" >/dev/null || fail "no /usr/bin/dovra in the package"

# Installed into a scratch root by dpkg itself; the root lacks the libraries, not the files.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" \
    >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg --root -i"; }
check_tree "$root"
dpkg --root="$root" -L dovra | grep -qx /usr/share/applications/$id.desktop ||
    fail "dpkg does not list the desktop entry"
program="$root/usr/bin/dovra"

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
echo "install, desktop entry, metainfo and package: all right"
