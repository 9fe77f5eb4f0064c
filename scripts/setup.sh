#!/usr/bin/env bash
# Installs, once, the Debian packages that building and testing need.
# A second run finds them all and installs nothing. Never installs wine32:
# only 64-bit Wine runs on these machines.
set -eu
packages=(
    make cmake
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    libz-mingw-w64-dev
    wine wine64
    xvfb x11-utils imagemagick fonts-wqy-microhei fonts-wine
    python3
    e2fsprogs
)
if [ "${1:-}" = bench ]; then
    packages+=(p7zip-full rhash)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
