#!/usr/bin/env bash
# Runs a Windows program of the test build under the project's own 64-bit
# Wine prefix (build/wine). CTest calls this for every test program.
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wine}"
export WINEDEBUG=-all
exec /usr/lib/wine/wine64 "$@"
