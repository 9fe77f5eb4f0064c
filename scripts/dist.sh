#!/usr/bin/env bash
# Builds the release ZIP build/dist/Quillfen-VERSION.zip: the 32-bit programs
# (the dialog, the console tool and the verifying window),
# built twice from clean copies of the tree in two different folders and
# compared byte for byte, the user guide, and a filecrc.txt that the 32-bit
# filecrc.exe writes over the release folder itself. The ZIP is then unpacked
# and the 32-bit filecrc.exe verifies it; two ZIPs of the same commit are
# byte-identical (fixed times, 7-Zip's fixed order). The 32-bit filecrc.exe
# also verifies the ZIP itself, without unpacking it.
# Beside it, the per-user setup Quillfen-VERSION-setup.exe (NSIS), made twice
# and compared, whose payload must be the ZIP's files byte for byte; then
# SHA256SUMS over both, checked by the release's filecrc.exe, and the
# manifests of winget and Scoop written from it (build/dist/winget,
# build/dist/scoop; RELEASE_URL and PROJECT_URL complete their URLs).
set -eu
source "$(dirname "$0")/wine-session.sh"
source "$root/scripts/release-files.sh"
trap wine_session_stop EXIT
version=$(release_version)
dist="$root/build/dist"
name="Quillfen-$version"
rm -rf "$dist"
mkdir -p "$dist"

# A clean copy of the tracked files, built for i686 in a folder of its own.
build_in() {
    local tree=$1 out=$2
    mkdir -p "$tree"
    (cd "$root" && git ls-files -z | tar --null -cf - -T -) | tar -xf - -C "$tree"
    cmake -S "$tree" -B "$out" -DCMAKE_TOOLCHAIN_FILE=cmake/i686-mingw.cmake -DCMAKE_BUILD_TYPE=Release >"$logs/dist-build.log" 2>&1
    cmake --build "$out" -j2 --target Quillfen filecrc filecrcw >>"$logs/dist-build.log" 2>&1
}
build_in "$dist/tree-a" "$dist/tree-a/build/i686"
build_in "$dist/tree-b/elsewhere" "$dist/tree-b/out"
for program in Quillfen.exe filecrc.exe filecrcw.exe; do
    cmp "$dist/tree-a/build/i686/$program" "$dist/tree-b/out/$program" ||
        { echo "two builds of the same tree differ: $program"; exit 1; }
done
echo "reproducible: Quillfen.exe, filecrc.exe and filecrcw.exe are byte-identical from two builds in two folders"

stage="$dist/$name"
wine_session_start
# Fixed times and order: the same files give the same ZIP.
epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
release_stage "$dist/tree-a/build/i686" "$stage" "$version" "$epoch"
release_zip "$stage" "$dist/$name.zip"

# The release verifies against its own manifest inside the ZIP, as downloaded,
status=0
(cd "$dist" && "$wine32" "$stage/filecrc.exe" verify "$name.zip" --type modules >"$logs/dist-verify-zip.log" 2>&1) || status=$?
cat "$logs/dist-verify-zip.log"
[ "$status" = 0 ] || { echo "the release ZIP does not verify in place (exit $status)"; exit 1; }

# and unpacked afresh.
check="$dist/unpacked"
mkdir -p "$check"
7z x -o"$check" "$dist/$name.zip" >>"$logs/dist-zip.log"
(cd "$check/$name" && "$wine32" filecrc.exe verify . --type modules >"$logs/dist-verify.log" 2>&1) || status=$?
cat "$logs/dist-verify.log"
[ "$status" = 0 ] || { echo "the unpacked release does not verify (exit $status)"; exit 1; }

# The setup, twice from two folders: the same bytes, and what it installs is
# what the ZIP holds.
setup="$dist/$name-setup.exe"
release_setup "$check/$name" "$setup" "$version"
mkdir -p "$dist/setup-b/elsewhere"
cp -p "$check/$name"/* "$dist/setup-b/elsewhere/"
release_setup "$dist/setup-b/elsewhere" "$dist/setup-b/again.exe" "$version"
cmp "$setup" "$dist/setup-b/again.exe" || { echo "two setups of the same files differ"; exit 1; }
release_payload_matches "$setup" "$check/$name" || { echo "the setup does not install the ZIP's files"; exit 1; }
echo "reproducible: two setups are byte-identical, and install the ZIP's files byte for byte"

release_lists "$dist" "$version" "$stage/filecrc.exe"
rm -rf "$dist/tree-a" "$dist/tree-b" "$dist/setup-b" "$check"
echo "$dist/$name.zip: $(stat -c %s "$dist/$name.zip") bytes"
7z l "$dist/$name.zip" | sed -n '/^---/,$p'
echo "$setup: $(stat -c %s "$setup") bytes"
cat "$dist/SHA256SUMS"
echo "package managers' manifests: $dist/winget/manifests/q/Quillfen/Quillfen/$version, $dist/scoop/quillfen.json"
