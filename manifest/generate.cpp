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

// The dialog's way: each file read whole as the listing reaches it.
class ChecksumsInTurn : public SelectedFileChecksums {
public:
    PathReach Reach() const override { return PathReach::MaxPath; }

    void ForEach(const CString& folder, int fileType, GenerateObserver* observer,
                 const std::function<void(const wchar_t* name, uint32_t checksum)>& taken) override
    {
        ForEachSelectedFileOrRaise(folder, fileType, PathReach::MaxPath, [&](const WIN32_FIND_DATAW& file) {
            if (observer)
                observer->OnFileStarted(file.cFileName, ListedSize(file));
            taken(file.cFileName, GetFileCrc(folder, file.cFileName));
        });
    }
};

// One line per selected file of the folder, in the system's order.
void WriteEntryLines(CFile& manifest, const CString& folder, int fileType, GenerateObserver* observer,
                     SelectedFileChecksums& checksums)
{
    checksums.ForEach(folder, fileType, observer, [&](const wchar_t* name, uint32_t checksum) {
        WriteLine(manifest, EntryLine(name, checksum));
        if (observer)
            observer->OnEntryWritten(name, checksum);
    });
}

// Creates `folder`\filecrc.txt for writing, cut to nothing; false when it
// cannot be created, the cause dropped.
bool CreateManifest(CFile& manifest, const CString& folder, PathReach reach)
{
    CFileException createError;
    if (reach == PathReach::AnyLength)
        return manifest.Open(folder + L"\\filecrc.txt", kCreateForWriting | CFile::osAnyLength, &createError);
    // A folder text too long for the manifest's path is refused before
    // anything on disk is touched.
    CPathBuffer manifestPath;
    if (!manifestPath.Compose(folder, L"filecrc.txt"))
        return false;
    return manifest.Open(manifestPath.Get(), kCreateForWriting, &createError);
}

GenerateOutcome Generate(const CString& folder, const CString& version, int fileType, GenerateObserver* observer,
                         SelectedFileChecksums& checksums)
{
    if (version.IsEmpty())
        return GenerateOutcome::VersionMissing;
    if (folder.IsEmpty())
        return GenerateOutcome::FolderMissing;

    if (!checksums.ListFirst(folder, fileType, observer))
        return GenerateOutcome::OutputNotCreated;
    CFile manifest;
    if (!CreateManifest(manifest, folder, checksums.Reach()))
        return GenerateOutcome::OutputNotCreated;

    manifest.Write(kByteOrderMark, sizeof kByteOrderMark);
    WriteLine(manifest, VersionLine(version));
    WriteEntryLines(manifest, folder, fileType, observer, checksums);
    WriteLine(manifest, FolderLine(folder));
    manifest.Close();
    return GenerateOutcome::Succeeded;
}

} // namespace

GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType)
{
    ChecksumsInTurn inTurn;
    return Generate(folder, version, fileType, nullptr, inTurn);
}

GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType, GenerateObserver& observer)
{
    ChecksumsInTurn inTurn;
    return Generate(folder, version, fileType, &observer, inTurn);
}

GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType, GenerateObserver& observer,
                                SelectedFileChecksums& checksums)
{
    return Generate(folder, version, fileType, &observer, checksums);
}
