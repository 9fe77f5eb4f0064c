#include "manifest/generate.h"

#include "framework/file.h"
#include "framework/find_handle.h"
#include "framework/path_buffer.h"
#include "manifest/crc32.h"
#include "manifest/lines.h"
#include "manifest/selection.h"

#include <cwchar>

namespace {

constexpr UINT kCreateForWriting = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary; // 0x9001
const BYTE kByteOrderMark[] = {0xFF, 0xFE};

void WriteLine(CFile& file, const CString& line)
{
    file.Write(line.GetString(), static_cast<UINT>(line.GetLength()) * sizeof(wchar_t));
}

bool IsDotEntry(const wchar_t* name)
{
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// One line per selected file of the folder, in the system's order.
void WriteEntryLines(CFile& manifest, const CString& folder, int fileType)
{
    CPathBuffer pattern;
    if (!pattern.Compose(folder, L"*.*"))
        return;
    WIN32_FIND_DATAW entry{};
    CFindHandle search(pattern.Get(), entry);
    if (!search.IsValid())
        return;
    do {
        if (IsDotEntry(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (!IsSelectedFile(entry.cFileName, fileType))
            continue;
        const uint32_t checksum = GetFileCrc(folder, entry.cFileName);
        WriteLine(manifest, EntryLine(entry.cFileName, checksum));
    } while (search.Next(entry));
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
