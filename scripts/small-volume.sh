# Sourced by the test script: mounts a small tmpfs as Wine drive Q: for the
# full-disk tests and exports QUILLFEN_SMALL_VOLUME=Q:. Where the machine
# refuses the mount, nothing is exported and those tests say so and skip.
small_volume_dir="$root/build/small-volume"

small_volume_stop() {
    rm -f "$WINEPREFIX/dosdevices/q:"
    if mountpoint -q "$small_volume_dir" 2>/dev/null; then
        umount "$small_volume_dir" 2>/dev/null || true
    fi
}

small_volume_start() {
    mkdir -p "$small_volume_dir"
    mountpoint -q "$small_volume_dir" && umount "$small_volume_dir" 2>/dev/null
    if mount -t tmpfs -o size=256k,mode=0777 quillfen-small "$small_volume_dir" 2>/dev/null; then
        ln -sfn "$small_volume_dir" "$WINEPREFIX/dosdevices/q:"
        export QUILLFEN_SMALL_VOLUME=Q:
    else
        echo "note: could not mount a small tmpfs; the full-disk tests will be skipped"
    fi
}
