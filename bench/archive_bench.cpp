#include "archive_bench.h"

#include "archive/file_source.h"
#include "release/archive_files.h"
#include "manifest/folder_scan.h"
#include "manifest/generate.h"
#include "manifest/selection.h"
#include "release/verify.h"

#include <stdexcept>

namespace {

const std::wstring k7zip = L"/usr/bin/7z";

class SilentReport : public VerifyReport {
public:
    void OnEntry(const ManifestEntry&, Verdict, uint32_t, CException*) override {}
    void OnNewFile(const wchar_t*) override {}
};

VerifyCounts VerifyArchive(const std::wstring& archive, unsigned workers)
{
    FileSource source;
    CFileException openError;
    if (!source.Open(archive.c_str(), &openError))
        throw std::runtime_error("cannot open " + Utf8(archive));
    const ZipDirectory directory = ReadZipDirectory(source);
    const ArchiveManifestPlace place = FindArchiveManifest(directory);
    if (directory.fault != ZipFault::None || !place.manifest || place.another)
        throw std::runtime_error("no single manifest in " + Utf8(archive));
    ParsedManifest manifest;
    CMemberException failure;
    if (!ReadArchiveManifest(source, *place.manifest, CString(archive.c_str()), manifest, failure) || manifest.fault != ManifestFault::None)
        throw std::runtime_error("the manifest of " + Utf8(archive) + " cannot be used");
    const CString archivePath(archive.c_str());
    ArchiveFiles files(source, directory, place.folder, archivePath, [&] { return OpenArchiveAgain(archivePath); });
    SilentReport report;
    return VerifyFiles(files, manifest, std::nullopt, report, workers);
}

} // namespace

std::vector<ArchiveFixture> PrepareArchives(const std::wstring& root, const FixtureFolder& large, const PeerRunner& peers)
{
    std::vector<ArchiveFixture> archives = {{"stored", root + L"\\archive-stored", {}},
                                            {"deflated", root + L"\\archive-deflated", {}}};
    for (ArchiveFixture& archive : archives) {
        archive.path = archive.folder + L"\\release.zip";
        if (::GetFileAttributesW(archive.path.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        ::CreateDirectoryW(archive.folder.c_str(), nullptr);
        const std::wstring level = std::string(archive.kind) == "stored" ? L"-mx=0" : L"-mx=1";
        const std::wstring partial = archive.folder + L"\\release.part";
        // The peer wrapper adds the folder's files; the manifest goes first.
        peers.Run(large.path, k7zip, {L"a", L"-tzip", level, UnixPath(partial), L"filecrc.txt"});
        if (!::MoveFileW(partial.c_str(), archive.path.c_str()))
            throw std::runtime_error("7-Zip did not pack " + Utf8(archive.path));
    }
    return archives;
}

ArchiveFixture PrepareModulesArchive(const std::wstring& root, const std::wstring& modulesDir, const PeerRunner& peers,
                                     size_t& files, uint64_t& bytes)
{
    const std::wstring modules = root + L"\\modules";
    ArchiveFixture archive = {"modules", root + L"\\archive-modules", {}};
    archive.path = archive.folder + L"\\release.zip";
    const std::wstring manifest = modules + L"\\filecrc.txt";
    if (::GetFileAttributesW(manifest.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ::CreateDirectoryW(modules.c_str(), nullptr);
        // The wrapper's ./*.zip matches nothing here and becomes the script's $0.
        peers.Run(modules, L"/bin/bash", {L"-c", L"cp -p " + modulesDir + L"/*.dll " + modulesDir + L"/*.exe ."});
        if (GenerateCrcFile(CString(modules.c_str()), CString(L"bench"), FileTypeModules) != GenerateOutcome::Succeeded)
            throw std::runtime_error("cannot stamp " + Utf8(modules));
    }
    if (::GetFileAttributesW(archive.path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ::CreateDirectoryW(archive.folder.c_str(), nullptr);
        const std::wstring partial = archive.folder + L"\\release.part";
        peers.Run(modules, L"/bin/bash", {L"-c", L"7z a -tzip " + UnixPath(partial) + L" filecrc.txt *.dll *.exe"});
        if (!::MoveFileW(partial.c_str(), archive.path.c_str()))
            throw std::runtime_error("7-Zip did not pack " + Utf8(archive.path));
    }
    files = 0;
    bytes = 0;
    ForEachSelectedFile(CString(modules.c_str()), FileTypeModules, PathReach::AnyLength, [&](const WIN32_FIND_DATAW& file) {
        ++files;
        bytes += ListedSize(file);
    });
    return archive;
}

Deflate64Fixture PrepareDeflate64Archive(const std::wstring& root, const PeerRunner& peers)
{
    // Wine's own modules, on every machine with 64-bit Wine: about 130 MB.
    static const wchar_t* const modules[] = {L"mshtml.dll",   L"wined3d.dll",     L"shell32.dll", L"msxml3.dll",
                                             L"windowscodecs.dll", L"msi.dll",   L"kernelbase.dll", L"ole32.dll",
                                             L"user32.dll",   L"comctl32.dll",    L"oleaut32.dll", L"d2d1.dll"};
    const std::wstring from = L"Z:\\usr\\lib\\x86_64-linux-gnu\\wine\\x86_64-windows\\";
    const std::wstring source = root + L"\\archive-deflate64-source";
    Deflate64Fixture fixture;
    fixture.archive = {"deflate64", root + L"\\archive-deflate64", root + L"\\archive-deflate64\\release.zip"};
    ::CreateDirectoryW(source.c_str(), nullptr);
    for (const wchar_t* module : modules) {
        std::wstring name(module);
        name[name.rfind(L'.')] = L'-';
        const std::wstring copy = source + L"\\" + name + L".zip";
        if (::GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !::CopyFileW((from + module).c_str(), copy.c_str(), TRUE))
            throw std::runtime_error("cannot copy " + Utf8(from + module) + " (64-bit Wine's modules are needed)");
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ::GetFileAttributesExW(copy.c_str(), GetFileExInfoStandard, &data);
        fixture.bytes += uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        ++fixture.files;
    }
    if (::GetFileAttributesW(fixture.archive.path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return fixture;
    if (GenerateCrcFile(CString(source.c_str()), CString(L"1.0"), 0) != GenerateOutcome::Succeeded)
        throw std::runtime_error("cannot stamp " + Utf8(source));
    ::CreateDirectoryW(fixture.archive.folder.c_str(), nullptr);
    const std::wstring partial = fixture.archive.folder + L"\\release.part";
    peers.Run(source, k7zip, {L"a", L"-tzip", L"-mm=Deflate64", L"-mx=5", UnixPath(partial), L"filecrc.txt"});
    if (!::MoveFileW(partial.c_str(), fixture.archive.path.c_str()))
        throw std::runtime_error("7-Zip did not pack " + Utf8(fixture.archive.path));
    return fixture;
}

double TimeArchiveVerification(const std::wstring& archive, size_t files, unsigned workers)
{
    const double start = Now();
    VerifyCounts counts;
    try {
        counts = VerifyArchive(archive, workers);
    } catch (CException* error) {
        error->Delete();
        throw std::runtime_error("verification raised in " + Utf8(archive));
    }
    const double seconds = Now() - start;
    if (!counts.AllMatch() || counts.matching != static_cast<int>(files))
        throw std::runtime_error("verification found differences in " + Utf8(archive));
    return seconds;
}

double TimeSevenZipTest(const PeerRunner& peers, const ArchiveFixture& archive)
{
    const HostRun run = peers.Run(archive.folder, k7zip, {L"t"});
    if (run.report.find("Everything is Ok") == std::string::npos)
        throw std::runtime_error("7z t did not find " + Utf8(archive.path) + " sound: " + run.report);
    return run.seconds;
}
