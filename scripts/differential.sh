#!/usr/bin/env bash
# Differential fuzzing of `filecrc verify RELEASE.zip` against real
# extractors (tests/differential/campaign.py): stamped release ZIPs packed by
# real writers and changed as an attacker would, each verified by the x86_64
# filecrc.exe and extracted by 7z, unzip, bsdtar (from a file and from a
# pipe), Python's zipfile, Go's archive/zip, Java's ZipFile and
# ZipInputStream and `jar x` from a pipe.
#   FUZZ_SECONDS    how long to run (60 by default, as make fuzz gives each fuzzer); ARCHIVES=N runs N archives instead
#   SEED            the campaign's seed (a fresh one by default)
#   REPLAY=FILE     checks one saved archive again
# With --in-session the caller's Wine session is used (make test's ctest).
# Failures are saved under build/differential/failures with their replay command.
set -eu
source "$(dirname "$0")/wine-session.sh"
bin="$root/build/differential/bin"
mkdir -p "$bin"
# The Go and Java readers, built offline from the tests' own sources with
# Debian's toolchains.
if [ ! -x "$bin/goreader" ] || [ "$root/tests/differential/goreader/main.go" -nt "$bin/goreader" ]; then
    (cd "$root/tests/differential/goreader" &&
        GO111MODULE=off GOFLAGS=-mod=mod GOPATH="$root/build/differential/gopath" \
            GOCACHE="$root/build/differential/gocache" GOPROXY=off go build -o "$bin/goreader" main.go)
fi
if [ ! -f "$bin/DiffReader.class" ] || [ "$root/tests/differential/javareader/DiffReader.java" -nt "$bin/DiffReader.class" ]; then
    javac -d "$bin" "$root/tests/differential/javareader/DiffReader.java"
fi
if [ "${1:-}" != --in-session ]; then
    trap wine_session_stop EXIT
    wine_session_start
fi
arguments=(--filecrc "$root/build/x64/filecrc.exe" --bin "$bin" --work "$root/build/differential")
if [ -n "${REPLAY:-}" ]; then
    python3 -B "$root/tests/differential/campaign.py" "${arguments[@]}" --replay "$(realpath "$REPLAY")"
    exit
fi
[ -n "${SEED:-}" ] && arguments+=(--seed "$SEED")
if [ -n "${ARCHIVES:-}" ]; then
    arguments+=(--archives "$ARCHIVES")
else
    arguments+=(--seconds "${FUZZ_SECONDS:-60}")
fi
python3 -B "$root/tests/differential/campaign.py" "${arguments[@]}"
