#!/usr/bin/env bash
# Builds the release ZIP build/dist/Quillfen-VERSION.zip: the 32-bit programs
# (the dialog, the console tool and the verifying window),
# built twice from clean copies of the tree in two different folders and
# compared byte for byte, the user guide, and a filecrc.txt that the 32-bit
# filecrc.exe writes over the release folder itself. The ZIP is then unpacked
# and the 32-bit filecrc.exe verifies it; two ZIPs of the same commit are
# byte-identical (fixed times, 7-Zip's fixed order). The 32-bit filecrc.exe
# also verifies the ZIP itself, without unpacking it.
set -eu
source "$(dirname "$0")/wine-session.sh"
trap wine_session_stop EXIT
version=$(sed -n 's/^project(Quillfen VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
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
mkdir -p "$stage"
cp "$dist/tree-a/build/i686/Quillfen.exe" "$dist/tree-a/build/i686/filecrc.exe" "$dist/tree-a/build/i686/filecrcw.exe" \
    "$root/docs/使用说明.txt" "$stage/"
wine_session_start
# The release stamps itself: the folder text "." keeps the build path out.
(cd "$stage" && "$wine32" filecrc.exe generate . --version "$version" --type modules >"$logs/dist-generate.log" 2>&1) ||
    { cat "$logs/dist-generate.log"; exit 1; }

# Fixed times and order: the same files give the same ZIP.
epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
touch -d "@$epoch" "$stage" "$stage"/*
# 7-Zip marks the Chinese file name as UTF-8, so that Windows shows it right.
(cd "$dist" && TZ=UTC 7z a -tzip -mcu=on -mtc=off "$name.zip" "$name/" >"$logs/dist-zip.log")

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
rm -rf "$dist/tree-a" "$dist/tree-b" "$check"
echo "$dist/$name.zip: $(stat -c %s "$dist/$name.zip") bytes"
7z l "$dist/$name.zip" | sed -n '/^---/,$p'
