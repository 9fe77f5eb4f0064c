# Sourced by make dist (scripts/dist.sh) and by the installer's test: how the
# release's files are made from the 32-bit programs, one definition for both.
# Needs wine-session.sh sourced first and a Wine prefix to run in.

release_version() {
    sed -n 's/^project(Quillfen VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

# The files of a release besides its filecrc.txt, in the ZIP and installed.
release_payload="Quillfen.exe filecrc.exe filecrcw.exe 使用说明.txt THIRD-PARTY-NOTICES.txt"

# release_files PROGRAMS STAGE VERSION: the three programs from PROGRAMS, the
# user guide, and the notices of the libraries linked into the programs
# (their licences, from the Debian packages they were linked from).
release_files() {
    local programs=$1 stage=$2 version=$3
    mkdir -p "$stage"
    cp "$programs/Quillfen.exe" "$programs/filecrc.exe" "$programs/filecrcw.exe" "$root/docs/使用说明.txt" "$stage/"
    python3 "$root/scripts/third_party_notices.py" "$stage/THIRD-PARTY-NOTICES.txt" "$version"
}

# release_stage PROGRAMS STAGE VERSION EPOCH: the release folder as the ZIP
# holds it: release_files, and the filecrc.txt that the 32-bit filecrc.exe
# writes over the folder itself (the folder text "." keeps the build path
# out); every time set to EPOCH.
release_stage() {
    local programs=$1 stage=$2 version=$3 epoch=$4
    release_files "$programs" "$stage" "$version"
    (cd "$stage" && "$wine32" filecrc.exe generate . --version "$version" --type modules >"$logs/release-generate.log" 2>&1) ||
        { cat "$logs/release-generate.log"; return 1; }
    touch -d "@$epoch" "$stage" "$stage"/*
}

# release_zip STAGE ZIP: the folder packed with its name as the top folder,
# in 7-Zip's fixed order; the Chinese file name marked as UTF-8, so that
# Windows shows it right.
release_zip() {
    local stage=$1 zip=$2
    (cd "$(dirname "$stage")" && TZ=UTC 7z a -tzip -mcu=on -mtc=off "$zip" "$(basename "$stage")/" >"$logs/release-zip.log") ||
        { cat "$logs/release-zip.log"; return 1; }
}

# release_setup STAGE SETUP VERSION: the per-user setup of installer/Quillfen.nsi
# over the staged programs, guide and notices (taken unchanged). makensis stores no
# file times (SetDateSave off) and keeps its stub's fixed PE time stamp:
# the same files give the same bytes.
release_setup() {
    local stage=$1 setup=$2 version=$3
    LC_ALL=C.UTF-8 makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" \
        -DICON="$root/res/quillfen.ico" -DOUTFILE="$setup" "$root/installer/Quillfen.nsi" >"$logs/release-setup.log" 2>&1 ||
        { cat "$logs/release-setup.log"; return 1; }
}

# release_payload_matches SETUP FOLDER: the files the setup installs are
# byte for byte those of FOLDER (read out of the setup by 7-Zip).
release_payload_matches() {
    local setup=$1 folder=$2 payload
    payload=$(mktemp -d)
    7z x -o"$payload" "$setup" >"$logs/release-payload.log" || { rm -rf "$payload"; return 1; }
    local status=0
    for file in $release_payload; do
        cmp "$payload/$file" "$folder/$file" || status=1
    done
    rm -rf "$payload"
    return $status
}

# release_lists DIST VERSION: SHA256SUMS over the ZIP and the setup, checked
# by the 32-bit filecrc.exe of the release (FILECRC), and the package
# managers' manifests written from it.
release_lists() {
    local dist=$1 version=$2 filecrc=$3
    (cd "$dist" && sha256sum "Quillfen-$version.zip" "Quillfen-$version-setup.exe" >SHA256SUMS)
    (cd "$dist" && "$wine32" "$filecrc" verify SHA256SUMS >"$logs/release-sums.log" 2>&1) ||
        { cat "$logs/release-sums.log"; echo "SHA256SUMS does not verify"; return 1; }
    python3 "$root/scripts/release_lists.py" "$dist" "$version"
}
