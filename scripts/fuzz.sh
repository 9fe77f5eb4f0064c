#!/usr/bin/env bash
# A fuzzing campaign against the manifest reader with a fresh seed, for as
# long as asked (FUZZ_SECONDS, 60 by default); failing inputs are saved under
# build/fuzz/. With REPLAY=FILE, checks that one saved input again.
set -eu
source "$(dirname "$0")/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start
fuzzer="$root/build/x64/tests/manifest_fuzz.exe"
if [ -n "${REPLAY:-}" ]; then
    "$wine64" "$fuzzer" --replay "$(realpath "$REPLAY")"
else
    seed=$(od -An -N8 -tu8 /dev/urandom | tr -d ' ')
    "$wine64" "$fuzzer" --seed "$seed" --seconds "${FUZZ_SECONDS:-60}" --save "$root/build/fuzz"
fi
