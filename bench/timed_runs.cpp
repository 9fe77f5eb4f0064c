#include "timed_runs.h"

#include "bench_files.h"
#include "host_tool.h"

#include "framework/exceptions.h"
#include "checksums/checksum_workers.h"
#include "manifest/generate.h"
#include "checksums/parallel_checksums.h"
#include "manifest/selection.h"
#include "release/sfv_manifest.h"

#include <windows.h>
#include <psapi.h>

#include <sstream>
#include <stdexcept>

namespace {

// Counts the findings of a verification and prints none.
class SilentReport : public VerifyReport {
public:
    void OnEntry(const ManifestEntry&, Verdict, uint32_t, CException*) override {}
    void OnNewFile(const wchar_t*) override {}
};

class SilentGeneration : public GenerateObserver {
public:
    void OnFileStarted(const wchar_t*, uint64_t) override {}
    void OnEntryWritten(const wchar_t*, uint32_t) override {}
};

bool Memory(PROCESS_MEMORY_COUNTERS& counters)
{
    counters.cb = sizeof counters;
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters) != FALSE;
}

} // namespace

unsigned DefaultWorkers()
{
    return ProcessorsAvailable();
}

void Generate(const std::wstring& folder, unsigned workers)
{
    GenerateOutcome outcome = GenerateOutcome::OutputNotCreated;
    try {
        if (workers == 0) {
            outcome = GenerateCrcFile(CString(folder.c_str()), CString(L"bench"), FileTypeZip);
        } else {
            ParallelChecksums checksums(workers);
            SilentGeneration observer;
            outcome = GenerateCrcFile(CString(folder.c_str()), CString(L"bench"), FileTypeZip, observer, checksums);
        }
    } catch (CException* error) {
        error->Delete();
        throw std::runtime_error("generation raised in " + Utf8(folder));
    }
    if (outcome != GenerateOutcome::Succeeded)
        throw std::runtime_error("generation failed in " + Utf8(folder));
}

VerifyCounts Verify(const std::wstring& folder, int& faultLine, unsigned workers)
{
    const CString path(folder.c_str());
    ParsedManifest manifest;
    CFileException openError;
    try {
        if (!ReadManifestFile(path, manifest, openError))
            throw std::runtime_error("no manifest in " + Utf8(folder));
        faultLine = manifest.faultLine;
        if (manifest.fault != ManifestFault::None)
            return {};
        SilentReport report;
        return VerifyFolder(path, manifest, std::nullopt, report, workers);
    } catch (CException* error) {
        error->Delete();
        throw std::runtime_error("verification raised in " + Utf8(folder));
    }
}

DiffCounts DiffReleases(const std::wstring& folder)
{
    ParsedManifest sides[2];
    const wchar_t* const names[2] = {L"\\old", L"\\new"};
    try {
        for (int side = 0; side < 2; ++side) {
            CFileException openError;
            if (!ReadManifestFile(CString((folder + names[side]).c_str()), sides[side], openError) ||
                sides[side].fault != ManifestFault::None)
                throw std::runtime_error("no usable manifest in " + Utf8(folder + names[side]));
        }
    } catch (CException* error) {
        error->Delete();
        throw std::runtime_error("reading the manifests raised in " + Utf8(folder));
    }
    return DiffManifests(sides[0].entries, sides[1].entries).counts;
}

double TimeMatchingVerification(const std::wstring& folder, size_t files, unsigned workers)
{
    const double start = Now();
    int faultLine = 0;
    const VerifyCounts counts = Verify(folder, faultLine, workers);
    const double seconds = Now() - start;
    if (!counts.AllMatch() || counts.matching != static_cast<int>(files))
        throw std::runtime_error("verification found differences in " + Utf8(folder));
    return seconds;
}

double TimeMatchingSfvVerification(const std::wstring& folder, const std::wstring& list, size_t files,
                                   unsigned workers)
{
    const double start = Now();
    VerifyCounts counts;
    try {
        SfvManifest sfv;
        CFileException openError;
        if (!ReadSfvManifest(CString(list.c_str()), sfv, openError))
            throw std::runtime_error("cannot open " + Utf8(list));
        const CString path(folder.c_str());
        FolderNames names(path);
        ResolvePaddedNames(names, sfv);
        SilentReport report;
        counts = VerifyFolder(path, std::move(names), sfv.manifest, std::nullopt, report, workers);
        counts.malformed = static_cast<int>(sfv.badLines.size());
    } catch (CException* error) {
        error->Delete();
        throw std::runtime_error("verification raised in " + Utf8(folder));
    }
    const double seconds = Now() - start;
    if (!counts.AllMatch() || counts.matching != static_cast<int>(files))
        throw std::runtime_error("verification through " + Utf8(list) + " found differences");
    return seconds;
}

MemoryUse MeasureInChild(const wchar_t* operation, const std::wstring& folder, const std::wstring& scratch)
{
    const std::wstring result = scratch + L"\\memory-result";
    ::DeleteFileW(result.c_str());
    const ChildProcess child(ChildProcess::ThisProgram(std::wstring(L"--memory ") + operation + L" \"" + folder + L"\" \"" +
                                                       result + L"\""));
    // Seconds, even for the 100 MB manifest: the safety net is far above.
    if (child.Wait(SafetyLimitSeconds(0), "the memory child (" + Utf8(operation) + ") for " + Utf8(folder)) != 0)
        throw std::runtime_error("the memory child failed for " + Utf8(folder));
    std::istringstream fields(ReadSmallFile(result));
    MemoryUse use;
    fields >> use.atStart >> use.peak >> use.faultLine >> use.seconds >> use.differences;
    if (!fields)
        throw std::runtime_error("no result from the memory child");
    return use;
}

int RunMemoryChild(const std::wstring& operation, const std::wstring& folder, const std::wstring& result)
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!Memory(counters))
        return 1;
    MemoryUse use;
    use.atStart = counters.WorkingSetSize;
    const double start = Now();
    if (operation == L"generate") {
        Generate(folder, DefaultWorkers());
    } else if (operation == L"diff") {
        const DiffCounts counts = DiffReleases(folder);
        use.differences = counts.changed + counts.added + counts.removed;
    } else {
        Verify(folder, use.faultLine, DefaultWorkers());
    }
    use.seconds = Now() - start;
    if (!Memory(counters))
        return 1;
    use.peak = counters.PeakWorkingSetSize;
    WriteSmallFile(result, std::to_string(use.atStart) + " " + std::to_string(use.peak) + " " +
                               std::to_string(use.faultLine) + " " + std::to_string(use.seconds) + " " +
                               std::to_string(use.differences) + "\n");
    return 0;
}
