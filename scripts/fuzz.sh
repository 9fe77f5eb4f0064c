#!/usr/bin/env bash
# Fuzzing campaigns with a fresh seed, each for as long as asked
# (FUZZ_SECONDS, 60 by default): the manifest reader, then the ZIP reader
# from the small archives of tests/archive/make_fixtures.py. Failing inputs
# are saved under build/fuzz/ (the ZIP reader's named archive-*). With
# REPLAY=FILE, checks that one saved input again.
set -eu
source "$(dirname "$0")/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start
manifest_fuzzer="$root/build/x64/tests/manifest_fuzz.exe"
archive_fuzzer="$root/build/x64/tests/archive_fuzz.exe"
if [ -n "${REPLAY:-}" ]; then
    case "$(basename "$REPLAY")" in
    archive-*) "$wine64" "$archive_fuzzer" --replay "$(realpath "$REPLAY")" ;;
    *) "$wine64" "$manifest_fuzzer" --replay "$(realpath "$REPLAY")" ;;
    esac
else
    python3 "$root/tests/archive/make_fixtures.py" "$root/build/zip-fixtures" --small
    seed=$(od -An -N8 -tu8 /dev/urandom | tr -d ' ')
    status=0
    "$wine64" "$manifest_fuzzer" --seed "$seed" --seconds "${FUZZ_SECONDS:-60}" --save "$root/build/fuzz" || status=1
    "$wine64" "$archive_fuzzer" --seeds "$root/build/zip-fixtures/small" --seed "$seed" \
        --seconds "${FUZZ_SECONDS:-60}" --save "$root/build/fuzz" || status=1
fi
# Release ZIPs against real extractors, for FUZZ_SECONDS too (replays: scripts/differential.sh).
[ -n "${REPLAY:-}" ] || bash "$root/scripts/differential.sh" || exit 1; exit "${status:-0}"
