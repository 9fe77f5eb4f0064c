#!/usr/bin/env bash
# Runs a host checksum program for the benchmark as several processes at
# once, each over its share of the files (every PROCESSES-th, as filecrc's
# workers share them), and prints their reports one after another, each
# whole: what a user of a one-core tool does to use every core.
#   bench-split.sh PROCESSES ARGC PROGRAM [ARGUMENT...] FILE...
# ARGC counts the program's own arguments, which come before the files.
# The exit status is 1 when any of them failed.
set -u
processes=$1 argc=$2
shift 2
program=("${@:1:argc+1}")
shift $((argc + 1))
files=("$@")
outputs=()
pids=()
stop() {
    kill "${pids[@]}" 2>/dev/null
    rm -f "${outputs[@]}"
    exit 124
}
trap stop TERM INT
for ((share = 0; share < processes && share < ${#files[@]}; ++share)); do
    mine=()
    for ((at = share; at < ${#files[@]}; at += processes)); do
        mine+=("${files[at]}")
    done
    output=$(mktemp) || stop
    outputs+=("$output")
    "${program[@]}" "${mine[@]}" >"$output" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
cat "${outputs[@]}"
rm -f "${outputs[@]}"
exit "$status"
