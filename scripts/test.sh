#!/usr/bin/env bash
# Runs the whole test suite of the x86_64 test build under Wine, with a
# virtual display of its own for the GUI tests.
set -eu
source "$(dirname "$0")/wine-session.sh"
source "$root/scripts/display.sh"
source "$root/scripts/small-volume.sh"

cleanup() {
    small_volume_stop
    wine_session_stop
    display_stop
}
trap cleanup EXIT

QUILLFEN_OWN_DISPLAY=1 display_start
wine_session_start
small_volume_start
export QUILLFEN_SCREENSHOTS="$root/build/screenshots"
mkdir -p "$QUILLFEN_SCREENSHOTS"
cd "$root/build/x64"
ctest --output-on-failure --timeout 600 "$@"
