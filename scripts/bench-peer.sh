#!/usr/bin/env bash
# Runs one host program for the benchmark over the fixture files of a folder
# and times it; the Windows benchmark starts this under Wine and waits for
# the result file, since the handle of a host process cannot be waited on.
#   bench-peer.sh RESULT LIMIT FOLDER PROGRAM [ARGUMENT...]
# First "pid start-time" of this script goes to RESULT.pid: the waiting side
# watches that process, and a script gone without a RESULT has failed. The
# program gets the folder's *.zip files and LIMIT seconds, a safety net far
# above an honest run (then it is stopped: status 124); its report goes to
# RESULT.out, then "status start end" (seconds) to RESULT, last and whole.
result=$1 limit=$2 folder=$3
shift 3
export PATH=/usr/bin:/bin LC_ALL=C
# /proc/PID/stat: after "pid (name) " come the state, then from the 22nd
# field on the start time, which tells this process from a later one that
# gets its number.
read -r stat <"/proc/$$/stat"
fields=(${stat##*) })
echo "$$ ${fields[19]}" >"$result.pid.part" && mv "$result.pid.part" "$result.pid"
finish() {
    echo "$1 $2 $3" >"$result.part"
    mv "$result.part" "$result"
}
cd "$folder" || { echo "no folder $folder" >"$result.out"; finish 127 0 0; exit 1; }
start=$EPOCHREALTIME
timeout --foreground -k 30 "$limit" "$@" ./*.zip >"$result.out" 2>&1
status=$?
end=$EPOCHREALTIME
finish "$status" "$start" "$end"
