// The generation benchmark, run under Wine by scripts/bench.sh:
//   generate_bench <fixture folder> <bench-peer.sh>
// builds (or reuses) its fixtures in the fixture folder, warms the cache and
// prints medians of several repetitions: generation throughput against the
// plain read and CRC limits and against 7-Zip and RHash, file rates over
// many small files, and the generation's peak working set.
//   generate_bench --peak <folder> <result file>
// is the child that one generation runs in for the working-set figure.
#include "bench_files.h"
#include "host_tool.h"
#include "scoped_handle.h"

#include "framework/exceptions.h"
#include "manifest/crc32.h"
#include "manifest/generate.h"
#include "manifest/selection.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kLargeFiles = 64;
constexpr size_t kLargeSize = size_t(16) << 20;
constexpr int kSmallFiles = 5000;
constexpr size_t kSmallSize = size_t(4) << 10;
// Measured repetitions; one unmeasured round runs before them.
constexpr int kRepetitions = 5;
// Passes over the in-memory buffer per timed CRC repetition.
constexpr int kCrcPasses = 16;

const std::wstring k7zip = L"/usr/bin/7z";
const std::wstring kRhash = L"/usr/bin/rhash";
const std::vector<std::wstring> k7zipArgs = {L"h", L"-scrcCRC32"};
const std::vector<std::wstring> kRhashArgs = {L"--crc32"};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MBps(uint64_t bytes, double seconds)
{
    return double(bytes) / 1e6 / seconds;
}

double MiB(size_t bytes)
{
    return double(bytes) / (1 << 20);
}

// One GenerateCrcFile over the folder; the framework's exceptions become
// std::runtime_error here.
void Generate(const std::wstring& folder)
{
    GenerateOutcome outcome = GenerateOutcome::OutputNotCreated;
    try {
        outcome = GenerateCrcFile(CString(folder.c_str()), CString(L"bench"), FileTypeZip);
    } catch (CException* error) {
        error->Delete();
        throw std::runtime_error("generation raised in " + Utf8(folder));
    }
    if (outcome != GenerateOutcome::Succeeded)
        throw std::runtime_error("generation failed in " + Utf8(folder));
}

double TimeGeneration(const FixtureFolder& folder, const CrcTable& expected)
{
    const double start = Now();
    Generate(folder.path);
    const double seconds = Now() - start;
    CheckChecksums(ReadManifestEntries(folder.path + L"\\filecrc.txt"), expected, "the manifest");
    return seconds;
}

double TimeReading(const FixtureFolder& folder, std::vector<BYTE>& buffer)
{
    const double start = Now();
    for (const std::wstring& name : folder.names) {
        if (ReadWholeFile(folder.path + L"\\" + name, buffer) != folder.fileSize)
            throw std::runtime_error("short read of " + Utf8(name));
    }
    return Now() - start;
}

double TimePeer(const HostTool& host, const FixtureFolder& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments, const CrcTable& expected, const char* who)
{
    const HostRun run = host.Run(folder.path, program, arguments);
    CheckChecksums(ParseHexReport(run.report, expected), expected, who);
    return run.seconds;
}

// Reads every fixture once (into the cache) and takes its checksum.
CrcTable WarmUp(const FixtureFolder& folder, std::vector<BYTE>& buffer)
{
    CrcTable expected;
    for (const std::wstring& name : folder.names) {
        const size_t read = ReadWholeFile(folder.path + L"\\" + name, buffer);
        expected[name] = CalcCrc32(buffer.data(), static_cast<uint32_t>(read));
    }
    return expected;
}

struct WorkingSet {
    size_t atStart = 0;
    size_t peak = 0;
};

// Runs one generation over `folder` in a child process of this program and
// returns its working set before the generation and its peak.
WorkingSet MeasureWorkingSet(const std::wstring& folder, const std::wstring& scratch)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring result = scratch + L"\\peak-result";
    ::DeleteFileW(result.c_str());
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --peak \"" + folder + L"\" \"" + result + L"\"";
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start the working-set child");
    ScopedHandle processHandle(process.hProcess);
    ScopedHandle threadHandle(process.hThread);
    DWORD exitCode = 1;
    if (::WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process.hProcess, &exitCode) || exitCode != 0)
        throw std::runtime_error("the working-set child failed");

    WorkingSet figures;
    ScopedHandle file(::CreateFileW(result.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD read = 0;
    if (!file.IsValid() || !::ReadFile(file.Get(), &figures, sizeof figures, &read, nullptr) || read != sizeof figures)
        throw std::runtime_error("no result from the working-set child");
    return figures;
}

int RunPeakChild(const std::wstring& folder, const std::wstring& result)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    WorkingSet figures;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return 1;
    figures.atStart = counters.WorkingSetSize;
    Generate(folder);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return 1;
    figures.peak = counters.PeakWorkingSetSize;
    ScopedHandle file(::CreateFileW(result.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file.IsValid() && ::WriteFile(file.Get(), &figures, sizeof figures, &written, nullptr) ? 0 : 1;
}

struct Timings {
    std::vector<double> gen, read, sevenZip, rhash;
};

// One unmeasured round, then kRepetitions measured ones, the programs taking
// turns within each round so that drift of the machine touches all alike.
Timings TimeFolder(const FixtureFolder& folder, const CrcTable& expected, const HostTool& host,
                   std::vector<BYTE>& buffer)
{
    Timings timings;
    for (int round = 0; round <= kRepetitions; ++round) {
        const double gen = TimeGeneration(folder, expected);
        const double read = TimeReading(folder, buffer);
        const double sevenZip = TimePeer(host, folder, k7zip, k7zipArgs, expected, "7-Zip");
        const double rhash = TimePeer(host, folder, kRhash, kRhashArgs, expected, "RHash");
        if (round == 0)
            continue;
        timings.gen.push_back(gen);
        timings.read.push_back(read);
        timings.sevenZip.push_back(sevenZip);
        timings.rhash.push_back(rhash);
    }
    return timings;
}

// Seconds for one pass of zlib's crc32 over `buffer`, median of the repetitions.
double TimeCrc(const std::vector<BYTE>& buffer)
{
    volatile uint32_t sink = 0;
    std::vector<double> passes;
    for (int round = 0; round <= kRepetitions; ++round) {
        const double start = Now();
        for (int pass = 0; pass < kCrcPasses; ++pass)
            sink = sink + CalcCrc32(buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (round > 0)
            passes.push_back((Now() - start) / kCrcPasses);
    }
    return Median(passes);
}

int RunBenchmark(const std::wstring& root, const std::wstring& wrapper)
{
    if (!::CreateDirectoryW(root.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot create " + Utf8(root));
    int writtenLarge = 0;
    int writtenSmall = 0;
    const FixtureFolder large = PrepareFixture(root + L"\\large", L"large", kLargeFiles, kLargeSize, 1, writtenLarge);
    const FixtureFolder small = PrepareFixture(root + L"\\small", L"small", kSmallFiles, kSmallSize, 2, writtenSmall);
    std::printf("fixtures: %d x %.0f MiB (%d written), %d x %.0f KiB (%d written); medians of %d runs, MB = 10^6 bytes\n",
                kLargeFiles, MiB(kLargeSize), writtenLarge, kSmallFiles, kSmallSize / 1024.0,
                writtenSmall, kRepetitions);
    std::fflush(stdout);

    std::vector<BYTE> buffer(kLargeSize);
    const CrcTable largeCrcs = WarmUp(large, buffer);
    const CrcTable smallCrcs = WarmUp(small, buffer);

    const HostTool host(wrapper, root);
    const WorkingSet workingSet = MeasureWorkingSet(large.path, root);
    const Timings big = TimeFolder(large, largeCrcs, host, buffer);
    const Timings many = TimeFolder(small, smallCrcs, host, buffer);
    const double crcPass = TimeCrc(buffer);

    const double gen = MBps(large.TotalBytes(), Median(big.gen));
    const double read = MBps(large.TotalBytes(), Median(big.read));
    const double crc = MBps(kLargeSize, crcPass);
    const double sevenZip = MBps(large.TotalBytes(), Median(big.sevenZip));
    const double rhash = MBps(large.TotalBytes(), Median(big.rhash));
    const double bound = 1 / (1 / read + 1 / crc);

    const double files = double(small.names.size());
    const double genFiles = files / Median(many.gen);
    const double readFiles = files / Median(many.read);
    const double sevenZipFiles = files / Median(many.sevenZip);
    const double rhashFiles = files / Median(many.rhash);

    std::printf("gen:    %8.0f MB/s   GenerateCrcFile over the large folder\n", gen);
    std::printf("read:   %8.0f MB/s   whole-file reads into one reused buffer\n", read);
    std::printf("crc:    %8.0f MB/s   zlib crc32 over a 16 MiB buffer in memory\n", crc);
    std::printf("bound:  %8.0f MB/s   1 / (1/read + 1/crc)\n", bound);
    std::printf("7z:     %8.0f MB/s   gen/7z %.2f      (7z h -scrcCRC32)\n", sevenZip, gen / sevenZip);
    std::printf("rhash:  %8.0f MB/s   gen/rhash %.2f   (rhash --crc32)\n", rhash, gen / rhash);
    std::printf("small files: gen %.0f files/s, read %.0f files/s, 7z %.0f files/s (gen/7z %.2f), "
                "rhash %.0f files/s (gen/rhash %.2f)\n",
                genFiles, readFiles, sevenZipFiles, genFiles / sevenZipFiles, rhashFiles, genFiles / rhashFiles);
    std::printf("peak working set of a generation: %.1f MiB (%.1f MiB before it)\n", MiB(workingSet.peak),
                MiB(workingSet.atStart));
    const double ratioToBound = gen / bound;
    const double vs7zip = gen / sevenZip;
    std::printf("targets (ratio-to-bound >= 0.85, vs-7zip >= 1.00): %s\n",
                ratioToBound >= 0.85 && vs7zip >= 1.0 ? "met" : "missed");
    std::printf("ratio-to-bound: %.2f vs-7zip: %.2f\n", ratioToBound, vs7zip);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        if (argc == 4 && std::wstring(argv[1]) == L"--peak")
            return RunPeakChild(argv[2], argv[3]);
        if (argc != 3) {
            std::fprintf(stderr, "usage: generate_bench <fixture folder> <bench-peer.sh>\n");
            return 2;
        }
        return RunBenchmark(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::printf("bench failed: %s\n", error.what());
        return 1;
    }
}
