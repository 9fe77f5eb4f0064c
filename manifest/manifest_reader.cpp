#include "manifest/manifest_reader.h"

#include "manifest/small_file.h"

#include <new>
#include <utility>

ParsedManifest ParseManifest(const void* bytes, size_t count)
{
    return ManifestOfText(ParseManifestText(bytes, count));
}

ParsedManifest ManifestOfText(ManifestText text)
{
    ParsedManifest manifest;
    manifest.fault = text.fault;
    manifest.faultLine = text.faultLine;
    manifest.version = CString(std::move(text.version));
    manifest.folder = CString(std::move(text.folder));
    try {
        manifest.entries.reserve(text.entries.size());
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    for (ManifestTextEntry& entry : text.entries)
        manifest.entries.push_back({CString(std::move(entry.name)), entry.checksum});
    return manifest;
}

bool ReadManifestFile(const CString& folder, ParsedManifest& manifest, CFileException& openError)
{
    return ReadManifestAt(folder + L"\\filecrc.txt", manifest, openError);
}

bool ReadManifestAt(const CString& path, ParsedManifest& manifest, CFileException& openError)
{
    const SmallFileRead read = ReadSmallFile(path, kManifestSizeLimit, openError, [&](const unsigned char* bytes, size_t count) {
        manifest = ParseManifest(bytes, count);
    });
    if (read == SmallFileRead::TooLarge) {
        manifest = ParsedManifest();
        manifest.fault = ManifestFault::TooLarge;
    }
    return read != SmallFileRead::Unopened;
}
