# Sourced by the scripts that build and run the native fuzz targets
# (tests/fuzz_native): builds them under build/fuzz with clang-16 and makes
# their seed corpora; says what each target takes.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_build="$root/build/fuzz"
fuzz_seeds="$fuzz_build/seeds"
fuzz_regressions="$root/tests/fuzz_native/regressions"
fuzz_targets=(zip_archive deflate64_stream manifest sfv_file digest_list pasted_digest)

# The options a target runs with: its largest input and its dictionary.
fuzz_options() {
    case "$1" in
    zip_archive) echo "-max_len=65536 -dict=$root/tests/fuzz_native/zip.dict" ;;
    deflate64_stream) echo "-max_len=65536" ;;
    manifest) echo "-max_len=16384 -dict=$root/tests/fuzz_native/manifest.dict" ;;
    sfv_file) echo "-max_len=16384 -dict=$root/tests/fuzz_native/sfv.dict" ;;
    digest_list) echo "-max_len=16384 -dict=$root/tests/fuzz_native/digest.dict" ;;
    pasted_digest) echo "-max_len=4096" ;;
    esac
}

# Builds every target (a second build only compiles what changed) and makes
# the seeds from the small fixture archives; the log goes to build/logs.
fuzz_build_targets() {
    mkdir -p "$root/build/logs"
    local log="$root/build/logs/fuzz-build.log"
    if ! { cmake -S "$root/tests/fuzz_native" -B "$fuzz_build" -DCMAKE_C_COMPILER=clang-16 \
               -DCMAKE_CXX_COMPILER=clang++-16 && cmake --build "$fuzz_build" -j2; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "the native fuzz targets did not build (log: $log)" >&2
        return 1
    fi
    python3 "$root/tests/archive/make_fixtures.py" "$root/build/zip-fixtures" --small
    python3 "$root/tests/fuzz_native/make_seeds.py" "$root/build/zip-fixtures" "$fuzz_seeds"
}

# The corpus folders a target reads after its own growing one: its seeds and
# the inputs of its past findings.
fuzz_inputs() {
    echo "$fuzz_seeds/$1"
    [ -d "$fuzz_regressions/$1" ] && echo "$fuzz_regressions/$1"
    return 0
}
