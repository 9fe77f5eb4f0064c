# Sourced by the test script: mounts the test file system whose files fail as
# their names tell (tests/fuse/failing_fs.py) and exports its folder as
# QUILLFEN_FAILING_VOLUME; Wine reaches it through drive Z:. Where /dev/fuse
# or the FUSE packages are missing, or the mount does not come up, nothing is
# exported and the tests that need it say so and skip.
failing_volume_dir="$root/build/failing-volume"
failing_volume_backing="$root/build/failing-volume-files"
failing_volume_pid=""

# Also clears a mount whose file system is gone (a killed run's).
failing_volume_unmount() {
    if findmnt -rn --mountpoint "$failing_volume_dir" >/dev/null 2>&1; then
        fusermount -uz "$failing_volume_dir" 2>/dev/null || umount -l "$failing_volume_dir" 2>/dev/null || true
    fi
}

failing_volume_stop() {
    failing_volume_unmount
    if [ -n "$failing_volume_pid" ]; then
        kill "$failing_volume_pid" 2>/dev/null || true
        wait "$failing_volume_pid" 2>/dev/null || true
        failing_volume_pid=""
    fi
}

failing_volume_start() {
    if [ ! -c /dev/fuse ] || ! command -v fusermount >/dev/null || ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
        echo "note: no FUSE here (/dev/fuse, fuse3 or python3-fusepy missing); the tests of failing files will be skipped"
        return 0
    fi
    failing_volume_unmount
    rm -rf "$failing_volume_backing"
    mkdir -p "$failing_volume_dir" "$failing_volume_backing"
    /usr/bin/python3 "$root/tests/fuse/failing_fs.py" "$failing_volume_backing" "$failing_volume_dir" \
        >"$logs/failing-volume.log" 2>&1 &
    failing_volume_pid=$!
    for _ in $(seq 1 200); do
        if mountpoint -q "$failing_volume_dir"; then
            export QUILLFEN_FAILING_VOLUME="$failing_volume_dir"
            return 0
        fi
        kill -0 "$failing_volume_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "note: the failing test file system did not mount (see build/logs/failing-volume.log); the tests of failing files will be skipped"
    failing_volume_stop
}
