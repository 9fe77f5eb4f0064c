#!/usr/bin/env bash
# make test's part of the native fuzz targets (run by ctest as
# native_fuzz_targets): builds them, runs each over its seeds and the inputs
# of its past findings (tests/fuzz_native/regressions), then a short run
# with a fixed seed. Any crash, sanitizer report or broken property fails.
set -eu
source "$(dirname "$0")/fuzz-targets.sh"
fuzz_build_targets

# Fixed runs of a few seconds each.
runs_of() {
    case "$1" in
    zip_archive | deflate64_stream) echo 3000 ;;
    *) echo 20000 ;;
    esac
}

logs="$root/build/logs"
status=0
for target in "${fuzz_targets[@]}"; do
    scratch=$(mktemp -d)
    log="$logs/fuzz-check-$target.log"
    # shellcheck disable=SC2046
    if "$fuzz_build/$target" -runs=0 $(fuzz_inputs "$target") >"$log" 2>&1 &&
        "$fuzz_build/$target" $(fuzz_options "$target") -runs="$(runs_of "$target")" -seed=1 \
            -artifact_prefix="$scratch/" "$scratch" $(fuzz_inputs "$target") >>"$log" 2>&1; then
        echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)"
    else
        status=1
        echo "$target: FAILED (log: $log)"
        grep -E -A40 '==property violated==|ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error' "$log" | head -60
        ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-* 2>/dev/null | while read -r unit; do
            mkdir -p "$fuzz_build/findings/$target"
            cp "$unit" "$fuzz_build/findings/$target/"
            echo "  input saved: $fuzz_build/findings/$target/$(basename "$unit")"
        done
    fi
    rm -rf "$scratch"
done
exit $status
