#!/usr/bin/env bash
# Runs the generation benchmark of the x86_64 build under Wine. Its fixtures
# live in build/bench-data and are kept for the next run; the report goes to
# build/logs/bench.txt and is printed when the run is over.
set -eu
source "$(dirname "$0")/wine-session.sh"
trap wine_session_stop EXIT

exe="$root/build/x64/bench/generate_bench.exe"
data="$root/build/bench-data"
report="$logs/bench.txt"
[ -f "$exe" ] || { echo "$exe is not built: run make bench"; exit 1; }
mkdir -p "$data"

# Wine's drive Z: is the host's root folder.
windows_path() {
    local path=$1
    printf 'Z:%s' "${path//\//\\}"
}

wine_session_start
status=0
"$wine64" "$exe" "$(windows_path "$data")" "$(windows_path "$root/scripts/bench-peer.sh")" >"$report" 2>&1 || status=$?
cat "$report"
exit "$status"
