#include "manifest/generate.h"

#include "framework/file.h"
#include "framework/path_buffer.h"
#include "manifest/crc32.h"
#include "manifest/folder_scan.h"
#include "manifest/lines.h"

namespace {

constexpr UINT kCreateForWriting = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary; // 0x9001
const BYTE kByteOrderMark[] = {0xFF, 0xFE};

void WriteLine(CFile& file, const CString& line)
{
    file.Write(line.GetString(), static_cast<UINT>(line.GetLength()) * sizeof(wchar_t));
}

// One line per selected file of the folder, in the system's order.
void WriteEntryLines(CFile& manifest, const CString& folder, int fileType)
{
    ForEachSelectedFile(folder, fileType, [&](const wchar_t* name) {
        const uint32_t checksum = GetFileCrc(folder, name);
        WriteLine(manifest, EntryLine(name, checksum));
    });
}

} // namespace

GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType)
{
    if (version.IsEmpty())
        return GenerateOutcome::VersionMissing;
    if (folder.IsEmpty())
        return GenerateOutcome::FolderMissing;

    // A folder text too long for the manifest's path is refused before
    // anything on disk is touched.
    CPathBuffer manifestPath;
    if (!manifestPath.Compose(folder, L"filecrc.txt"))
        return GenerateOutcome::OutputNotCreated;

    CFile manifest;
    CFileException createError;
    if (!manifest.Open(manifestPath.Get(), kCreateForWriting, &createError))
        return GenerateOutcome::OutputNotCreated;

    manifest.Write(kByteOrderMark, sizeof kByteOrderMark);
    WriteLine(manifest, VersionLine(version));
    WriteEntryLines(manifest, folder, fileType);
    WriteLine(manifest, FolderLine(folder));
    manifest.Close();
    return GenerateOutcome::Succeeded;
}
