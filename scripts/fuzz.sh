#!/usr/bin/env bash
# make fuzz: every native fuzz target (tests/fuzz_native: libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) for FUZZ_SECONDS (60 by
# default) each, its corpus growing in build/fuzz-corpus/TARGET; then the
# Wine-hosted campaigns (tests/fuzz) over the Windows builds of the same
# readers, with one fresh seed. For each target it reports the executions,
# the coverage (cov:, ft:) and every finding, with its saved input under
# build/fuzz/findings/TARGET/ and the sanitizer's report.
#
#   make fuzz [FUZZ_SECONDS=N]
#   FUZZ_SECONDS=1800 FUZZ_AT_ONCE=1 FUZZ_NATIVE_ONLY=1 FUZZ_LOGS=/tmp/logs nice -n 5 bash scripts/fuzz.sh
#                             a long campaign: every native target at once,
#                             the Wine campaigns left out, the logs elsewhere
#   make fuzz REPLAY=FILE     one saved input again: a native target's when
#                             the file lies in a folder named after it
#                             (findings/TARGET, regressions/TARGET), else the
#                             Wine campaign's (archive-*: the ZIP reader's)
set -eu
source "$(dirname "$0")/fuzz-targets.sh"
seconds="${FUZZ_SECONDS:-60}"
logs="${FUZZ_LOGS:-$root/build/logs}"

replay_native() {
    local target
    for target in "${fuzz_targets[@]}"; do
        case "$(realpath "$1")" in
        */"$target"/*)
            fuzz_build_targets
            # shellcheck disable=SC2046
            exec "$fuzz_build/$target" $(fuzz_options "$target") "$(realpath "$1")"
            ;;
        esac
    done
}

# One target for $seconds; the summary lines from its log (into $2 when
# given, to be told later).
run_native() {
    if [ $# -gt 1 ]; then
        run_native "$1" >"$2" 2>&1
        return
    fi
    local target=$1 log="$logs/fuzz-$target.log"
    local corpus="$root/build/fuzz-corpus/$target" findings="$fuzz_build/findings/$target"
    mkdir -p "$corpus" "$findings"
    local before
    before=$(ls "$findings" | wc -l)
    # shellcheck disable=SC2046
    "$fuzz_build/$target" $(fuzz_options "$target") -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -artifact_prefix="$findings/" "$corpus" $(fuzz_inputs "$target") >"$log" 2>&1 || true
    local last
    last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
    echo "$target: ${last:-no statistics (log: $log)}"
    echo "  executions $(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last"), corpus $(ls "$corpus" | wc -l) inputs, log $log"
    if [ "$(ls "$findings" | wc -l)" -gt "$before" ]; then
        echo "  FINDINGS (inputs in $findings; replay: make fuzz REPLAY=FILE):"
        ls -t "$findings" | head -n $(($(ls "$findings" | wc -l) - before)) | sed 's/^/    /'
        grep -E -A30 '==property violated==|ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error' \
            "$log" | head -80 | sed 's/^/    /'
        return 1
    fi
}

run_wine() {
    source "$root/scripts/wine-session.sh"
    trap wine_session_stop EXIT
    wine_session_start
    local manifest_fuzzer="$root/build/x64/tests/manifest_fuzz.exe"
    local archive_fuzzer="$root/build/x64/tests/archive_fuzz.exe"
    if [ -n "${REPLAY:-}" ]; then
        case "$(basename "$REPLAY")" in
        archive-*) "$wine64" "$archive_fuzzer" --replay "$(realpath "$REPLAY")" ;;
        *) "$wine64" "$manifest_fuzzer" --replay "$(realpath "$REPLAY")" ;;
        esac
        return
    fi
    local seed status=0
    seed=$(od -An -N8 -tu8 /dev/urandom | tr -d ' ')
    echo "Wine-hosted campaigns (the Windows builds), seed $seed:"
    "$wine64" "$manifest_fuzzer" --seed "$seed" --seconds "$seconds" --save "$root/build/fuzz" || status=1
    "$wine64" "$archive_fuzzer" --seeds "$root/build/zip-fixtures/small" --seed "$seed" \
        --seconds "$seconds" --save "$root/build/fuzz" || status=1
    return $status
}

if [ -n "${REPLAY:-}" ]; then
    replay_native "$REPLAY"
    run_wine
    exit
fi

fuzz_build_targets
mkdir -p "$logs"
status=0
if [ -n "${FUZZ_AT_ONCE:-}" ]; then
    reports=$(mktemp -d)
    pids=()
    for target in "${fuzz_targets[@]}"; do
        run_native "$target" "$reports/$target" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    for target in "${fuzz_targets[@]}"; do
        cat "$reports/$target"
    done
    rm -rf "$reports"
else
    for target in "${fuzz_targets[@]}"; do
        run_native "$target" || status=1
    done
fi
[ -n "${FUZZ_NATIVE_ONLY:-}" ] || run_wine || status=1

# Release ZIPs against real extractors, for FUZZ_SECONDS too, in the Wine
# session the Wine campaigns started (replays: scripts/differential.sh).
[ -n "${FUZZ_NATIVE_ONLY:-}" ] || bash "$root/scripts/differential.sh" --in-session || status=1

exit $status
