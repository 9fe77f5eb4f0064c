#include "release/file_shown.h"

#include "archive/file_source.h"
#include "formats/ansi_decoder.h"
#include "formats/list_reading.h"
#include "framework/long_path.h"
#include "manifest/small_file.h"
#include "release/archive_files.h"
#include "release/path_units.h"

#include <cwchar>
#include <new>
#include <string_view>

namespace {

// A list is small: a file larger than this is read as no list.
constexpr uint64_t kListLimit = 1u << 20;

bool NameEndsWith(const CString& name, const wchar_t* extension)
{
    const size_t length = std::wcslen(extension);
    return static_cast<size_t>(name.GetLength()) >= length &&
           _wcsicmp(name.GetString() + name.GetLength() - length, extension) == 0;
}

// A small file that reads as a list of any kind, whatever its name:
// "checksums.txt", "hashes.txt" as a download page publishes them.
bool ReadsAsList(const CString& path)
{
    bool list = false;
    CFileException openError;
    try {
        ReadSmallFile(path, kListLimit, openError, [&](const unsigned char* bytes, size_t count) {
            const std::string_view text(reinterpret_cast<const char*>(bytes), count);
            list = lists::ReadList(text, Units(FileNameOf(path)), lists::NameRules{}, sfv::DecodeAnsi).kind !=
                   lists::Kind::None;
        });
    } catch (CException* error) {
        error->Delete();
    } catch (const std::bad_alloc&) {
    }
    return list;
}

} // namespace

FileShown HowFileIsShown(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(path));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileShown::Release;
    const CString name = FileNameOf(path);
    if (_wcsicmp(name, L"filecrc.txt") == 0 || NameEndsWith(name, L".sfv") || IsDigestListName(path) ||
        ReadsAsList(path))
        return FileShown::Release;
    const bool namedZip = NameEndsWith(name, L".zip");
    try {
        FileSource source;
        CFileException openError;
        if (!source.Open(path, &openError))
            return FileShown::Release; // the check tells why it cannot be opened
        const ZipDirectory directory = ReadZipDirectory(source);
        if (directory.fault != ZipFault::None)
            return namedZip ? FileShown::Release : FileShown::OneFile;
        if (FindArchiveManifest(directory).manifest)
            return FileShown::Release;
        return namedZip ? FileShown::ZipWithoutManifest : FileShown::OneFile;
    } catch (CException* error) {
        error->Delete();
        return FileShown::Release;
    }
}
