#!/usr/bin/env bash
# Runs a Windows program of the test build under the project's own 64-bit
# Wine prefix (build/wine). CTest calls this for every test program.
#
# The program's output goes to a file, shown once it has ended: a Wine
# process it starts (Wine's server and services, when they start again)
# inherits its output, and would keep a pipe of CTest's open for the rest of
# the run, holding up that test's end and its place among those that run at
# once.
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wine}"
export WINEDEBUG=-all
mkdir -p "$here/build/logs"
output=$(mktemp "$here/build/logs/test-output.XXXXXX")
/usr/lib/wine/wine64 "$@" >"$output" 2>&1
code=$?
cat "$output"
rm -f "$output"
exit "$code"
