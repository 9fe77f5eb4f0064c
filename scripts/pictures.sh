#!/usr/bin/env bash
# Draws the README's pictures in docs/ from the shipped 32-bit programs: the
# main dialog, the About box and the verifying window over a failing release
# as the 32-bit GUI tests leave them, cut to the windows, the setup's first
# page, and a filecrc verify run over a sample release folder.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
shots="$root/build/pictures"
rm -rf "$shots"
mkdir -p "$shots" "$root/build/logs"
QUILLFEN_SCREENSHOTS="$shots" bash "$root/scripts/test.sh" -R 'product32|installer_picture' >"$root/build/logs/pictures-test.log" 2>&1 ||
    { tail -20 "$root/build/logs/pictures-test.log"; exit 1; }
for picture in main-dialog about-box filecrcw-failing-release; do
    [ -f "$shots/$picture-32.png" ] || { echo "no picture of the $picture: are 32-bit programs runnable here?"; exit 1; }
    convert "$shots/$picture-32.png" -trim +repage "$root/docs/$picture.png"
done
# The setup's first page, as its window shows it.
[ -f "$shots/installer-32.png" ] || { echo "no picture of the setup's first page"; exit 1; }
cp "$shots/installer-32.png" "$root/docs/installer.png"

source "$root/scripts/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start
sample="$shots/release-2.3"
mkdir -p "$sample"
printf 'installer' >"$sample/app.zip"
printf 'setup v1' >"$sample/setup.zip"
printf 'notes' >"$sample/notes.zip"
filecrc="$root/build/i686/filecrc.exe"
(cd "$sample" && "$wine32" "$filecrc" generate . --version 2.3.0 >"$shots/generate.txt" 2>&1)
printf 'setup v2' >"$sample/setup.zip"
rm "$sample/notes.zip"
printf 'extra' >"$sample/extra.zip"
(cd "$sample" && "$wine32" "$filecrc" verify . --type zip >"$shots/verify.txt" 2>&1) || true
# ImageMagick reads "\" in a label as an escape: each one is doubled.
transcript="C:\\\\release\\\\2.3> filecrc verify . --type zip
$(tr -d '\r' <"$shots/verify.txt")
C:\\\\release\\\\2.3>"
convert -background '#0c0c0c' -fill '#cccccc' -font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc -pointsize 18 \
    -bordercolor '#0c0c0c' -border 16 label:"$transcript" "$root/docs/filecrc-verify.png"
echo "pictures written: docs/main-dialog.png docs/about-box.png docs/filecrcw-failing-release.png docs/installer.png docs/filecrc-verify.png"
