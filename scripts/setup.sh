#!/usr/bin/env bash
# Installs, once, the Debian packages that building and testing need, and
# makes sure that 32-bit Windows programs (the shipped build) run under Wine.
# `setup.sh bench` adds what only the benchmark runs. A second run finds
# everything in place and changes nothing. NSIS and PyYAML make the
# release's setup and its package managers' manifests, in make dist and in
# the setup's test.
set -eu
packages=(
    make cmake
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    libz-mingw-w64-dev nlohmann-json3-dev
    wine wine64 wine32:i386
    xvfb x11-utils fonts-wqy-microhei fonts-wine locales
    python3
    e2fsprogs
    fuse3 python3-fusepy
    p7zip-full
    libarchive-tools zip unzip default-jdk-headless
    libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
    clang-16 libclang-rt-16-dev zlib1g-dev libgcrypt20-dev
    minisign openssh-client openssl gpg sqv
    cksfv rhash golang-go
    nsis python3-yaml
)
# The benchmark's: openssl speed gives what a core of the machine hashes.
bench_packages=(openssl)
# ImageMagick only for the pictures that make run and make pictures take.
[ "${1:-}" = pictures ] && packages+=(imagemagick)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
updated=0

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_missing() {
    local missing=()
    for package in "$@"; do
        installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    if [ "$updated" = 0 ]; then
        "${sudo_cmd[@]}" apt-get update -qq
        updated=1
    fi
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# wine32 comes from the i386 side of the archive.
if [ "$(dpkg --print-architecture)" = amd64 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
install_missing "${packages[@]}"
[ "${1:-}" != bench ] || install_missing "${bench_packages[@]}"

# The programs run with a Chinese locale, so that what Wine draws itself
# (message box buttons, the folder browser) is Chinese as on a Chinese Windows.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    "${sudo_cmd[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# The 32-bit Wine loader is a 32-bit Linux program. Where the kernel cannot
# run those itself, qemu-i386 runs them through binfmt_misc, registered once.
wine32=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc
if ! "$wine32" --version >/dev/null 2>&1; then
    install_missing qemu-user-static
    if [ ! -e "$binfmt/register" ]; then
        "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
    fi
    if [ -e "$binfmt/qemu-i386" ]; then
        grep -qx enabled "$binfmt/qemu-i386" || echo 1 | "${sudo_cmd[@]}" tee "$binfmt/qemu-i386" >/dev/null
    elif [ -e "$binfmt/register" ]; then
        printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
            "${sudo_cmd[@]}" tee "$binfmt/register" >/dev/null || true
    fi
    "$wine32" --version >/dev/null 2>&1 ||
        echo "note: this machine runs no 32-bit Linux program; the tests of the shipped 32-bit programs will be skipped"
fi
