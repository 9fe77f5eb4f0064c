#!/usr/bin/env bash
# Runs the whole test suite under Wine, with a virtual display of its own for
# the GUI tests: the x86_64 test build, and the shipped 32-bit programs.
set -eu
source "$(dirname "$0")/wine-session.sh"
source "$root/scripts/display.sh"
source "$root/scripts/small-volume.sh"
source "$root/scripts/failing-volume.sh"

fixtures=""
cleanup() {
    if [ -n "$fixtures" ]; then kill "$fixtures" 2>/dev/null || true; fi
    small_volume_stop
    wine_session_stop
    failing_volume_stop
    display_stop
}
trap cleanup EXIT

# The archives that the archive tests read, made by Python's zipfile and
# 7-Zip: once (about three minutes, mostly on one core: three members of
# 4 GiB), then kept in build/zip-fixtures. They, and the Wine prefix (which,
# where 32-bit programs run emulated, keeps one core busy for a few minutes),
# are made while the programs build: on a fresh clone, side by side instead
# of one after another.
python3 "$root/tests/archive/make_fixtures.py" "$root/build/zip-fixtures" >"$logs/fixtures.log" 2>&1 &
fixtures=$!
QUILLFEN_OWN_DISPLAY=1 display_start
wine_session_start >>"$logs/wine-session.log" 2>&1 &
session=$!
make -C "$root" --no-print-directory build
if ! wait "$session"; then
    cat "$logs/wine-session.log" "$logs/wineboot.log"
    echo "the Wine prefix could not be made"
    exit 1
fi
small_volume_start
failing_volume_start
if wine32_runs; then
    export QUILLFEN_WINE32=1
else
    echo "note: 32-bit Wine cannot run here; the tests of the shipped 32-bit programs will be skipped"
fi
if ! wait "$fixtures"; then
    fixtures=""
    cat "$logs/fixtures.log"
    echo "the archive tests' fixtures could not be made"
    exit 1
fi
fixtures=""
cat "$logs/fixtures.log"
# Pictures of the windows the tests drive, taken with ImageMagick's import
# where it is installed (make run and make pictures install it).
if [ -x /usr/bin/import ]; then
    export QUILLFEN_SCREENSHOTS="${QUILLFEN_SCREENSHOTS:-$root/build/screenshots}"
    mkdir -p "$QUILLFEN_SCREENSHOTS"
else
    export QUILLFEN_SCREENSHOTS=""
    echo "note: ImageMagick is not installed, so no pictures are left in build/screenshots (make pictures installs it)"
fi
cd "$root/build/x64"
# Two test programs at a time, one a core (three measured no faster); those
# that share the display or the small volume take turns (their
# RESOURCE_LOCK in tests/CMakeLists.txt).
ctest --output-on-failure --timeout 600 -j2 "$@"
