#!/usr/bin/env bash
# The release's setup under 32-bit Wine, in a fresh Wine prefix of its own
# (build/installer-test/wine, not the tests' shared one): the release's
# files made from build/i686 as make dist makes them (the same functions),
# the setup made twice from two folders and compared, then installed,
# upgraded and uninstalled by installer_test.py.
#   installer_test.sh           those checks
#   installer_test.sh picture   the setup's first page in QUILLFEN_SCREENSHOTS
#                               (installer-32.png), for the README
# Exits with 77 (skipped) where 32-bit Wine cannot run.
set -eu
source "$(dirname "$0")/../../scripts/wine-session.sh"
source "$root/scripts/release-files.sh"
mode=${1:-checks}
if [ -z "${QUILLFEN_WINE32:-}" ]; then
    echo "32-bit Wine cannot run here: the setup's tests are skipped"
    exit 77
fi
if [ "$mode" = picture ] && [ -z "${QUILLFEN_SCREENSHOTS:-}" ]; then
    echo "no pictures asked for (ImageMagick missing): skipped"
    exit 77
fi
version=$(release_version)
name="Quillfen-$version"
work="$root/build/installer-$mode"
rm -rf "$work"
mkdir -p "$work"
logs="$work"

# Shortcuts stay in the prefix: Wine's menu builder would copy them into the
# Linux desktop's menus.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
# A fresh profile each run, copied from a prefix made once (making one takes
# minutes where 32-bit programs run emulated).
template="$root/build/installer-prefix"
(
    flock 9
    WINEPREFIX="$template" wine_prefix_prepare
) 9>"$root/build/installer-prefix.lock"
export WINEPREFIX="$work/wine"
cp -a "$template" "$WINEPREFIX"
# The prefix's copy (over a gigabyte) is kept only where a check failed.
passed=0
finish() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    if [ "$passed" = 1 ]; then rm -rf "$WINEPREFIX"; fi
}
trap finish EXIT

stage="$work/$name"
setup="$work/$name-setup.exe"

if [ "$mode" = picture ]; then
    # The setup takes the release's files without their filecrc.txt.
    release_files "$root/build/i686" "$stage" "$version"
    release_setup "$stage" "$setup" "$version"
    "$wine32" "$setup" >"$work/setup-window.log" 2>&1 &
    window=""
    for _ in $(seq 1 1200); do
        window=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Quillfen.*/\1/p' | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "the setup's window did not open"; exit 1; }
    # The page is drawn once the window shows its picture (many colours)
    # and two looks at it, a moment apart, see the same.
    drawn=0
    for _ in $(seq 1 600); do
        if import -window "$window" "$work/page.png" 2>/dev/null &&
            [ "$(convert "$work/page.png" -format '%k' info:)" -gt 50 ] && [ -f "$work/before.png" ] &&
            [ "$(compare -metric AE "$work/page.png" "$work/before.png" null: 2>&1)" = 0 ]; then
            drawn=1
            break
        fi
        [ -f "$work/page.png" ] && mv "$work/page.png" "$work/before.png"
        sleep 0.2
    done
    [ "$drawn" = 1 ] || { echo "the setup's first page was not drawn"; exit 1; }
    cp "$work/page.png" "$QUILLFEN_SCREENSHOTS/installer-32.png"
    echo "the setup's first page: $QUILLFEN_SCREENSHOTS/installer-32.png"
    passed=1
    exit 0
fi

release_stage "$root/build/i686" "$stage" "$version" 315532800
release_zip "$stage" "$work/$name.zip"
mkdir -p "$work/again"
cp -pr "$stage" "$work/again/"
release_zip "$work/again/$name" "$work/again/$name.zip"
cmp "$work/$name.zip" "$work/again/$name.zip" || { echo "two ZIPs of the same files differ"; exit 1; }
7z x -o"$work/unpacked" "$work/$name.zip" >"$work/unpack.log"
release_setup "$work/unpacked/$name" "$setup" "$version"
release_setup "$work/again/$name" "$work/again/setup.exe" "$version"
cmp "$setup" "$work/again/setup.exe" || { echo "two setups of the same files differ"; exit 1; }
release_payload_matches "$setup" "$work/unpacked/$name" || { echo "the setup's payload is not the ZIP's files"; exit 1; }
echo "two ZIPs and two setups of the same files, made in two folders, are byte-identical; the setup holds the ZIP's files"
release_lists "$work" "$version" "$stage/filecrc.exe"
"$wineserver" -w
python3 "$root/tests/installer/installer_test.py" "$work" "$version"
passed=1
