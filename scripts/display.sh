# Sourced by the scripts that show windows: when there is no display, starts
# Xvfb on a free display number and stops it when the calling script exits
# (call display_stop from its exit trap).
xvfb_pid=""

display_start() {
    if [ -n "${DISPLAY:-}" ] && [ -z "${QUILLFEN_OWN_DISPLAY:-}" ]; then
        return 0
    fi
    local number=90
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
        number=$((number + 1))
    done
    Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$number"
    for _ in $(seq 1 100); do
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            xvfb_pid=""
            # Another script took this number at the same moment: next one.
            if [ -e "/tmp/.X$number-lock" ]; then
                display_start
                return
            fi
            break
        fi
        [ -e "/tmp/.X11-unix/X$number" ] && xdpyinfo -display ":$number" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb did not start on $DISPLAY" >&2
    return 1
}

display_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
