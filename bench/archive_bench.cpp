#include "archive_bench.h"

#include "figures.h"
#include "fixtures.h"
#include "rounds.h"
#include "timed_runs.h"

#include "archive/file_source.h"
#include "release/archive_files.h"
#include "manifest/folder_scan.h"
#include "manifest/generate.h"
#include "manifest/selection.h"
#include "release/verify.h"

#include <stdexcept>

namespace {

constexpr int kArchiveRounds = 9;
constexpr DWORD kSettleMs = 200;

// Wine's own modules, on every machine with 64-bit Wine: about 130 MB, which
// pack about 3 to 1, as real releases do.
const wchar_t* const kDeflate64Modules[] = {L"mshtml.dll",  L"wined3d.dll",       L"shell32.dll", L"msxml3.dll",
                                            L"windowscodecs.dll", L"msi.dll",     L"kernelbase.dll", L"ole32.dll",
                                            L"user32.dll",  L"comctl32.dll",      L"oleaut32.dll", L"d2d1.dll"};
const wchar_t* const kWineModules = L"Z:\\usr\\lib\\x86_64-linux-gnu\\wine\\x86_64-windows\\";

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

// A word of a bash command line.
std::wstring ShellWord(const std::wstring& text)
{
    std::wstring quoted = L"'";
    for (const wchar_t ch : text)
        quoted += ch == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, ch);
    return quoted + L"'";
}

// The files that the manifest of `folder` lists, for the selection `fileType`.
void CountListed(ArchiveFixture& archive, const std::wstring& folder, int fileType)
{
    archive.files = 0;
    archive.bytes = 0;
    ForEachSelectedFile(CString(folder.c_str()), fileType, [&](const WIN32_FIND_DATAW& file) {
        ++archive.files;
        archive.bytes += ListedSize(file);
    });
}

void Stamp(const std::wstring& folder, const wchar_t* version, int fileType)
{
    if (GenerateCrcFile(CString(folder.c_str()), CString(version), fileType) != GenerateOutcome::Succeeded)
        throw std::runtime_error("cannot stamp " + Utf8(folder));
}

// The large folder's files and manifest (first), at 7-Zip's `level`.
void MakeLargeArchive(ArchiveFixture& archive, const FixtureFolder& large, const wchar_t* level, const Options& options,
                      const HostTool& host)
{
    archive.files = large.names.size();
    archive.bytes = large.TotalBytes();
    MakeFixture(archive.path, std::string("the large folder's ") + Megabytes(archive.bytes) + " packed by 7-Zip, " +
                                  archive.kind, [&](const std::wstring& partial) {
        Generate(large.path, DefaultWorkers());
        // The wrapper adds the folder's files; the manifest goes first.
        host.Run(large.path, options.sevenZip, {L"a", L"-tzip", level, UnixPath(partial), L"filecrc.txt"},
                 archive.bytes, FixtureProgress(partial));
    });
}

// The .dll and .exe files of the host folder `options.modulesDir`, copied
// into modules/, stamped and packed at 7-Zip's default deflate level. The
// folder is made anew with the archive.
void MakeModulesArchive(ArchiveFixture& archive, const std::wstring& root, const Options& options, const HostTool& host)
{
    const std::wstring modules = root + L"\\modules";
    MakeFixture(archive.path, "the .dll and .exe files of " + Utf8(options.modulesDir) + " copied, stamped and "
                              "packed by 7-Zip", [&](const std::wstring& partial) {
        RemovePath(modules);
        CreateFolder(modules);
        const std::wstring from = ShellWord(options.modulesDir);
        // The wrapper's ./*.zip matches nothing here and becomes the script's $0.
        host.Run(modules, L"/bin/bash", {L"-c", L"cp -p " + from + L"/*.dll " + from + L"/*.exe ."}, 0,
                 FixtureProgress(modules));
        Stamp(modules, L"bench", FileTypeModules);
        CountListed(archive, modules, FileTypeModules);
        FixtureNote(archive.path, Format("packing %zu files, %s", archive.files, Megabytes(archive.bytes).c_str()));
        host.Run(modules, L"/bin/bash",
                 {L"-c", ShellWord(options.sevenZip) + L" a -tzip " + ShellWord(UnixPath(partial)) +
                             L" filecrc.txt *.dll *.exe"},
                 archive.bytes, FixtureProgress(partial));
    });
    CountListed(archive, modules, FileTypeModules);
}

// Twelve of Wine's modules copied under names that the "zip" selection
// takes, stamped, and packed by 7-Zip with -mm=Deflate64. The folder is made
// anew with the archive.
void MakeDeflate64Archive(ArchiveFixture& archive, const std::wstring& root, const Options& options,
                          const HostTool& host)
{
    const std::wstring source = root + L"\\archive-deflate64-source";
    MakeFixture(archive.path, "twelve of Wine's modules packed by 7-Zip with Deflate64", [&](const std::wstring& partial) {
        RemovePath(source);
        CreateFolder(source);
        for (const wchar_t* module : kDeflate64Modules) {
            std::wstring name(module);
            name[name.rfind(L'.')] = L'-';
            if (!::CopyFileW((std::wstring(kWineModules) + module).c_str(), (source + L"\\" + name + L".zip").c_str(),
                             TRUE))
                throw std::runtime_error("cannot copy " + Utf8(std::wstring(kWineModules) + module) +
                                         " (64-bit Wine's modules are needed)");
        }
        Stamp(source, L"1.0", FileTypeZip);
        CountListed(archive, source, FileTypeZip);
        host.Run(source, options.sevenZip, {L"a", L"-tzip", L"-mm=Deflate64", L"-mx=5", UnixPath(partial), L"filecrc.txt"},
                 archive.bytes, FixtureProgress(partial));
    });
    CountListed(archive, source, FileTypeZip);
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

// Seconds for `7z t` of the archive, which must find it sound.
double TimeSevenZipTest(const PeerRunner& peers, const ArchiveFixture& archive, const Options& options)
{
    const HostRun run = peers.Run(archive.folder, options.sevenZip, {L"t"}, archive.bytes);
    if (run.report.find("Everything is Ok") == std::string::npos)
        throw std::runtime_error("7z t did not find " + Utf8(archive.path) + " sound: " + run.report.substr(0, 400));
    return run.seconds;
}

struct ArchiveTimings {
    std::vector<double> verify, sevenZip;
};

} // namespace

std::vector<ArchiveFixture> PrepareArchives(Report& report, const std::wstring& root, const FixtureFolder* large,
                                            const Options& options, const HostTool& host)
{
    std::vector<ArchiveFixture> archives;
    for (const char* kind : {"stored", "deflated", "modules", "deflate64"}) {
        ArchiveFixture archive;
        archive.kind = kind;
        archive.folder = root + L"\\archive-" + Wide(kind);
        archive.path = archive.folder + L"\\release.zip";
        archives.push_back(archive);
    }
    for (ArchiveFixture& archive : archives) {
        const std::string kind = archive.kind;
        try {
            CreateFolder(archive.folder);
            if (kind == "stored" || kind == "deflated") {
                if (!large)
                    throw std::runtime_error("the large folder could not be made");
                MakeLargeArchive(archive, *large, kind == "stored" ? L"-mx=0" : L"-mx=1", options, host);
            } else if (kind == "modules") {
                if (options.modulesDir.empty()) {
                    archive.failure = "left out: " + options.modulesLeftOut;
                    continue;
                }
                MakeModulesArchive(archive, root, options, host);
            } else {
                MakeDeflate64Archive(archive, root, options, host);
            }
        } catch (const std::exception& error) {
            archive.failure = std::string("its archive could not be made: ") + error.what();
            report.Failed("archive " + kind, archive.failure);
        }
    }
    return archives;
}

void RunArchivePart(Report& report, const std::vector<ArchiveFixture>& archives, const PeerRunner& peers,
                    const Options& options)
{
    if (archives.size() != 4)
        throw std::runtime_error("needs the archives, which failed above");
    std::vector<ArchiveTimings> timings(archives.size());
    std::vector<Measurement> measurements;
    for (size_t at = 0; at < archives.size(); ++at) {
        const ArchiveFixture& archive = archives[at];
        if (!archive.failure.empty())
            continue;
        // Against 7z t on one core, the Deflate64 archive on one worker.
        const unsigned workers = std::string(archive.kind) == "deflate64" ? 1 : DefaultWorkers();
        const std::string name = std::string("archive ") + archive.kind;
        measurements.push_back({name + " verify", &timings[at].verify,
                                [&archive, workers] { return TimeArchiveVerification(archive.path, archive.files, workers); }});
        measurements.push_back({name + " 7z t", &timings[at].sevenZip,
                                [&archive, &peers, &options] { return TimeSevenZipTest(peers, archive, options); }});
    }
    TakeTurns(report, std::move(measurements), options.Rounds(kArchiveRounds), [] { ::Sleep(kSettleMs); });

    Line("archive: %d rounds; each release verified in place against 7z t of the same archive",
         options.Rounds(kArchiveRounds));
    std::vector<Ratio> ratios;
    for (size_t at = 0; at < archives.size(); ++at) {
        const ArchiveFixture& archive = archives[at];
        const ArchiveTimings& times = timings[at];
        const Ratio ratio = RatioOf(times.sevenZip, times.verify);
        ratios.push_back(ratio);
        if (!archive.failure.empty()) {
            Line("archive: %-9s %s", archive.kind, archive.failure.c_str());
            continue;
        }
        const std::string kind = archive.kind;
        std::string what = kind == "stored" || kind == "deflated" ? "the large folder's files and manifest"
                           : kind == "modules" ? Format("%zu real modules", archive.files)
                                               : "Windows modules, 7z -mm=Deflate64, one worker";
        Line("archive: %-9s (%s, %s in %s) verify %s MB/s, 7z t %s MB/s; verify/7z-t %s (rounds %s to %s), best %s",
             archive.kind, what.c_str(), Megabytes(archive.bytes).c_str(), Megabytes(BytesOf(archive.path)).c_str(),
             Fixed(MBps(archive.bytes, Median(times.verify)), 0).c_str(),
             Fixed(MBps(archive.bytes, Median(times.sevenZip)), 0).c_str(), Fixed(ratio.median, 2).c_str(),
             Fixed(ratio.lowest, 2).c_str(), Fixed(ratio.highest, 2).c_str(), Fixed(ratio.best, 2).c_str());
    }
    // The stored and the deflated archive together: the ratio of their summed
    // best rounds.
    const double largeVs7z = (Best(timings[0].sevenZip) + Best(timings[1].sevenZip)) /
                             (Best(timings[0].verify) + Best(timings[1].verify));
    const bool withModules = !options.modulesDir.empty();
    const double modulesVs7z = ratios[2].best;
    const double deflate64Vs7z = ratios[3].best;
    report.Target(Format("targets (archive: vs-7z-t >= 0.90; modules: vs-7z-t >= 1.70, best rounds): %s",
                         withModules ? TargetVerdict(largeVs7z >= 0.90 && modulesVs7z >= 1.70, {largeVs7z, modulesVs7z})
                                     : TargetVerdict(largeVs7z >= 0.90, {largeVs7z})));
    report.Target(Format("targets (archive deflate64: vs-7z-t >= 0.80 on one worker, best rounds): %s",
                         TargetVerdict(deflate64Vs7z >= 0.80, {deflate64Vs7z})));
    report.Closing(withModules ? Format("archive: vs-7z-t %s modules vs-7z-t %s", Fixed(largeVs7z, 2).c_str(),
                                       Fixed(modulesVs7z, 2).c_str())
                               : Format("archive: vs-7z-t %s modules: %s", Fixed(largeVs7z, 2).c_str(),
                                        archives[2].failure.c_str()));
    report.Closing(Format("archive-deflate64: vs-7z-t %s", Fixed(deflate64Vs7z, 2).c_str()));
}
