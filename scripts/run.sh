#!/usr/bin/env bash
# Opens Quillfen (the x86_64 build, under Wine). With a display, the window
# opens there and the script waits until it is closed. Without one, a virtual
# display is started, the window is photographed to build/screenshot.png and
# closed again.
set -eu
source "$(dirname "$0")/wine-session.sh"
source "$root/scripts/display.sh"
exe="$root/build/x64/Quillfen.exe"

headless=0
[ -n "${DISPLAY:-}" ] || headless=1
cleanup() {
    display_stop
    wine_session_stop
}
trap cleanup EXIT

display_start
wine_session_start
if [ "$headless" = 0 ]; then
    "$wine64" "$exe" >>"$logs/run.log" 2>&1
    exit 0
fi

"$wine64" "$exe" >>"$logs/run.log" 2>&1 &
app=$!
sleep 3
import -display "$DISPLAY" -window root "$root/build/screenshot.png"
kill "$app" 2>/dev/null || true
echo "No display here: Quillfen ran on a virtual display; its window is in build/screenshot.png"
