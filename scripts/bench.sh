#!/usr/bin/env bash
# Runs the generation benchmark of the x86_64 build under Wine, with the
# shipped 32-bit filecrc.exe beside it where 32-bit programs run natively,
# and a part that reads from disk where the page cache can be emptied. Its
# fixtures live in build/bench-data and are kept for the next run; the
# report goes to build/logs/bench.txt and is shown line by line as it is
# written. The peers are the 7z and rhash found on PATH; BENCH_7Z and
# BENCH_RHASH name others (a part whose peer cannot run says so on its line);
# BENCH_ROUNDS=N runs N measured rounds in every part instead of its own.
# `bench.sh sfv`, `bench.sh digest` and `bench.sh folders` run one part alone.
set -eu
source "$(dirname "$0")/wine-session.sh"
trap wine_session_stop EXIT

exe="$root/build/x64/bench/generate_bench.exe"
filecrc32="$root/build/i686/filecrc.exe"
bound32="$root/build/i686/bench/crc_bound.exe"
filecrc64="$root/build/x64/filecrc.exe"
drop_cache="$root/scripts/bench-drop-cache.sh"
data="$root/build/bench-data"
report="$logs/bench.txt"
mkdir -p "$data"

# Wine's drive Z: is the host's root folder.
windows_path() {
    local path=$1
    printf 'Z:%s' "${path//\//\\}"
}

# Runs the benchmark with the given arguments, its output into the file
# $report, which is shown as it grows (Wine's output goes to a file, never a
# pipe); returns its exit status.
run_shown() {
    : >"$report"
    "$wine64" "$exe" "$@" >"$report" 2>&1 &
    local bench=$!
    tail -n +1 -f --pid="$bench" "$report" &
    local shown=$!
    local status=0
    wait "$bench" || status=$?
    wait "$shown" || true
    return "$status"
}

# `bench.sh sfv`: the sfv: line alone (make bench-sfv).
if [ "${1:-}" = sfv ]; then
    [ -f "$exe" ] || { echo "$exe is not built: run make bench-sfv"; exit 1; }
    report="$logs/bench-sfv.txt"
    wine_session_start
    status=0
    run_shown --sfv "$(windows_path "$data")" || status=$?
    exit "$status"
fi

# A peer that is not there is named all the same: its part says so.
sevenzip=${BENCH_7Z:-$(command -v 7z || echo 7z)}
rhash=${BENCH_RHASH:-$(command -v rhash || echo rhash)}
peers=(--peers "$sevenzip" "$rhash" --filecrc "$(windows_path "$filecrc64")")
# BENCH_ROUNDS=N: N measured rounds in every part, a quick look at every line.
rounds=()
[ -z "${BENCH_ROUNDS:-}" ] || rounds=(--rounds "$BENCH_ROUNDS")

# `bench.sh PART`: one part with the peers alone, from the x86_64 build
# (make bench-PART), its report in bench-PART.txt; the programs it needs follow.
run_part_with_peers() {
    local part=$1
    shift
    for built in "$@"; do
        [ -f "$built" ] || { echo "$built is not built: run make bench-$part"; exit 1; }
    done
    report="$logs/bench-$part.txt"
    wine_session_start
    status=0
    run_shown "--$part" "$(windows_path "$data")" "$(windows_path "$root/scripts/bench-peer.sh")" "${rounds[@]}" \
        "${peers[@]}" || status=$?
    exit "$status"
}

# The large and small folders' lines alone (make bench-folders).
[ "${1:-}" != folders ] || run_part_with_peers folders "$exe"
# The digest: lines alone (make bench-digest).
[ "${1:-}" != digest ] || run_part_with_peers digest "$exe" "$filecrc64"

for built in "$exe" "$filecrc32" "$bound32" "$filecrc64"; do
    [ -f "$built" ] || { echo "$built is not built: run make bench"; exit 1; }
done

# Why the shipped 32-bit programs are not timed here; nothing where they run
# natively. A registered and enabled qemu-i386 handler runs every 32-bit
# Linux program, the 32-bit Wine loader included, emulated, even on a
# processor that could run it itself.
shipped32_left_out() {
    local misc=/proc/sys/fs/binfmt_misc
    if [ "$(cat "$misc/status" 2>/dev/null)" = enabled ] && [ "$(head -n1 "$misc/qemu-i386" 2>/dev/null)" = enabled ]; then
        echo "32-bit programs run emulated here (qemu-i386 through binfmt_misc); emulated timings mean nothing"
    elif ! wine32_runs; then
        echo "32-bit Wine cannot run here"
    fi
}

reason=$(shipped32_left_out)
if [ -z "$reason" ]; then
    shipped32=(--shipped32 "$(windows_path "$filecrc32")" "$(windows_path "$bound32")")
else
    shipped32=(--shipped32-left-out "$reason")
fi
if [ "$(id -u)" != 0 ]; then
    cold=(--cold-left-out "the page cache can be emptied only by root")
elif ! bash "$drop_cache" 2>/dev/null; then
    cold=(--cold-left-out "writing /proc/sys/vm/drop_caches is not allowed here")
else
    cold=(--cold "$drop_cache")
fi

# Real, compressible modules for the archive part: the Windows modules that
# Debian's wine64 package installs.
modules_dir=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
if [ -d "$modules_dir" ]; then
    modules=(--modules "$modules_dir")
else
    modules=(--modules-left-out "no $modules_dir (Debian's wine64 package)")
fi

wine_session_start
status=0
run_shown "$(windows_path "$data")" "$(windows_path "$root/scripts/bench-peer.sh")" "${rounds[@]}" "${peers[@]}" "${shipped32[@]}" \
    "${cold[@]}" "${modules[@]}" || status=$?
exit "$status"
