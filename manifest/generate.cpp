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
void WriteEntryLines(CFile& manifest, const CString& folder, int fileType, GenerateObserver* observer)
{
    ForEachSelectedFile(folder, fileType, [&](const WIN32_FIND_DATAW& file) {
        const wchar_t* name = file.cFileName;
        if (observer)
            observer->OnFileStarted(name, ListedSize(file));
        const uint32_t checksum = GetFileCrc(folder, name);
        WriteLine(manifest, EntryLine(name, checksum));
        if (observer)
            observer->OnEntryWritten(name, checksum);
    });
}

GenerateOutcome Generate(const CString& folder, const CString& version, int fileType, GenerateObserver* observer)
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
    WriteEntryLines(manifest, folder, fileType, observer);
    WriteLine(manifest, FolderLine(folder));
    manifest.Close();
    return GenerateOutcome::Succeeded;
}

} // namespace

GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType)
{
    return Generate(folder, version, fileType, nullptr);
}

GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType, GenerateObserver& observer)
{
    return Generate(folder, version, fileType, &observer);
}
