#!/usr/bin/env bash
# Runs one peer checksum program over the fixture files of a folder and
# times it; the Windows benchmark starts this under Wine and waits for the
# result file, since the handle of a host process cannot be waited on.
#   bench-peer.sh RESULT FOLDER PROGRAM [ARGUMENT...]
# The program gets the folder's *.zip files; its report goes to RESULT.out,
# then "status start end" (seconds) to RESULT, which appears last and whole.
result=$1 folder=$2
shift 2
export PATH=/usr/bin:/bin LC_ALL=C
cd "$folder" || { echo "127 0 0" >"$result.part"; mv "$result.part" "$result"; exit 1; }
start=$EPOCHREALTIME
"$@" ./*.zip >"$result.out" 2>&1
status=$?
end=$EPOCHREALTIME
echo "$status $start $end" >"$result.part"
mv "$result.part" "$result"
