# Sourced by the scripts that run Windows programs: prepares the project's
# Wine prefix (build/wine) and keeps one wineserver running for it until the
# calling script exits. Wine's output goes to files under build/logs: its
# background processes inherit standard output, and a pipe would never close.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$root/build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# As on a Chinese Windows: Wine's own texts (buttons, folder browser) in Chinese.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
# Where 32-bit programs run through qemu-i386: qemu 7.2 ignores the address
# that a mapping asks for, so 32-bit Wine's reservation of everything between
# 2 GiB and its stack falls apart into 64 KiB attempts, a minute per launch.
# An emulated process with a little over 2 GiB of address space has almost
# nothing there to reserve, and starts in seconds. Only qemu reads this.
export QEMU_RESERVED_VA=0x81000000
logs="$root/build/logs"
mkdir -p "$logs"
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
wineserver=/usr/lib/wine/wineserver

# True where the shipped 32-bit programs can run: 32-bit Wine is installed
# and this machine runs its loader (natively or through qemu-i386).
wine32_runs() {
    "$wine32" --version >/dev/null 2>&1
}

wine_session_stop() {
    "$wineserver" -k >>"$logs/wineserver.log" 2>&1 || true
    "$wineserver" -w >>"$logs/wineserver.log" 2>&1 || true
}

# Makes $WINEPREFIX where it is missing (or lacks its 32-bit half), set up
# as the programs and tests need it; returns with no Wine process left in it.
wine_prefix_prepare() {
    # A prefix made while 32-bit Wine was missing lacks its 32-bit half.
    if [ ! -f "$WINEPREFIX/system.reg" ] || { wine32_runs && [ ! -f "$WINEPREFIX/.with-wine32" ]; }; then
        rm -rf "$WINEPREFIX"
        "$wine64" wineboot -u >"$logs/wineboot.log" 2>&1
        # No window manager under Xvfb: unmanaged windows close at once.
        "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$logs/wineboot.log" 2>&1
        # Chinese texts in dialogs.
        "$wine64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Shell Dlg' /d 'WenQuanYi Micro Hei' /f >>"$logs/wineboot.log" 2>&1
        "$wine64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Shell Dlg 2' /d 'WenQuanYi Micro Hei' /f >>"$logs/wineboot.log" 2>&1
        "$wine64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft Sans Serif' /d 'WenQuanYi Micro Hei' /f >>"$logs/wineboot.log" 2>&1
        "$wine64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Tahoma' /d 'WenQuanYi Micro Hei' /f >>"$logs/wineboot.log" 2>&1
        "$wineserver" -w
        if wine32_runs; then touch "$WINEPREFIX/.with-wine32"; fi
    fi
    # The title bars' buttons are glyphs of the Marlett font, which Wine
    # looks for among the prefix's fonts.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    [ -f "$fonts/marlett.ttf" ] || { mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"; }
}

wine_session_start() {
    wine_prefix_prepare
    "$wineserver" -p >>"$logs/wineserver.log" 2>&1 &
    # Bring up Wine's own services now, so that none is started later with a
    # test runner's pipe as its output.
    "$wine64" wineboot >>"$logs/wineboot.log" 2>&1
}
