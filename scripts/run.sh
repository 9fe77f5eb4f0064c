#!/usr/bin/env bash
# Opens Quillfen (the x86_64 build, under Wine).
set -eu
source "$(dirname "$0")/wine-session.sh"
exe="$root/build/x64/Quillfen.exe"
if [ ! -f "$exe" ]; then
    echo "Quillfen.exe is not built yet: the checksum core is there, its window is not."
    exit 0
fi
