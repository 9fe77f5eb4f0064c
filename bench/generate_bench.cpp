// The generation benchmark, run under Wine by scripts/bench.sh:
//   generate_bench <fixture folder> <bench-peer.sh> [SHIPPED32] [COLD]
// builds (or reuses) its fixtures in the fixture folder, warms the cache and
// prints, over several rounds: generation throughput against the plain read
// and CRC limits and against 7-Zip and RHash, the verification of the
// manifest just written against the generation, file rates over many small
// files, the generation's peak working set, and how the costs grow with the
// folder and the manifest (scale_bench.h).
// SHIPPED32 is `--shipped32 FILECRC32 BOUND32 FILECRC64`: the shipped 32-bit
// filecrc.exe, the 32-bit bound (crc_bound.cpp) and the x86_64 filecrc.exe,
// which then take their turns in the same rounds; or `--shipped32-left-out
// REASON`. COLD is `--cold DROP-SCRIPT`: a host script that empties the page
// cache, run before each timed run of the cold part; or `--cold-left-out
// REASON`.
//   generate_bench --memory generate|verify <folder> <result file>
// is the child that one operation runs in for a working-set figure, and
//   generate_bench --peer-runner <bench-peer.sh> <scratch folder> <parent id>
// the child that starts the peers for the measuring process, and
//   generate_bench --sfv <fixture folder>
// runs the SFV part alone (make bench-sfv).
#include "archive_bench.h"
#include "bench_files.h"
#include "host_tool.h"
#include "scale_bench.h"
#include "scoped_handle.h"
#include "sfv_bench.h"
#include "timed_runs.h"

#include "checksums/piece_reader.h"
#include "crc/crc32_clmul.h"
#include "manifest/crc32.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <functional>
#include <memory>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kLargeFiles = 64;
constexpr size_t kLargeSize = size_t(16) << 20;
constexpr int kSmallFiles = 5000;
constexpr size_t kSmallSize = size_t(4) << 10;
// Measured repetitions; one unmeasured round runs before them.
constexpr int kRepetitions = 25;
constexpr int kScaleRounds = 7;
constexpr int kArchiveRounds = 9;
constexpr int kSfvRounds = 9;
constexpr DWORD kSettleMs = 200;

const std::wstring k7zip = L"/usr/bin/7z";
const std::wstring kRhash = L"/usr/bin/rhash";
const std::vector<std::wstring> k7zipArgs = {L"h", L"-scrcCRC32"};
const std::vector<std::wstring> kRhashArgs = {L"--crc32"};
const std::vector<std::wstring> kGenerateArgs = {L"generate", L".", L"--version", L"bench", L"--type", L"zip"};
// Timed runs from disk, after a first one that is not counted.
constexpr int kColdRounds = 5;

// What the command line asks beyond the x86_64 build's own figures; for a
// part that cannot be run here, the line that leaves it out says why.
struct Options {
    std::wstring filecrc32, bound32, filecrc64;
    std::string shipped32LeftOut = "not asked for";
    std::wstring dropScript;
    std::string coldLeftOut = "not asked for";
    std::wstring modulesDir; // host folder of real modules for the archive part
    std::string modulesLeftOut = "not asked for";

    bool Shipped32() const { return !filecrc32.empty(); }
    bool Cold() const { return !dropScript.empty(); }
};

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

// `workers` as Generate takes them: 0 is the dialog's way.
double TimeGeneration(const FixtureFolder& folder, const CrcTable& expected, unsigned workers)
{
    const double start = Now();
    Generate(folder.path, workers);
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

// Each file mapped into memory and its CRC taken there: the bound without
// the copy that a read makes.
double TimeMappedCrc(const FixtureFolder& folder, const CrcTable& expected)
{
    const double start = Now();
    for (const std::wstring& name : folder.names) {
        const ScopedHandle file(::CreateFileW((folder.path + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        const ScopedHandle mapping(::CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        const void* view = mapping.Get() ? ::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (!view)
            throw std::runtime_error("cannot map " + Utf8(name));
        const uint32_t crc = CalcCrc32(view, static_cast<uint32_t>(folder.fileSize));
        ::UnmapViewOfFile(view);
        if (crc != expected.at(name))
            throw std::runtime_error("the mapped CRC of " + Utf8(name) + " differs");
    }
    return Now() - start;
}

double TimePeer(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments, const CrcTable& expected, const char* who)
{
    const HostRun run = peers.Run(folder.path, program, arguments);
    CheckChecksums(ParseHexReport(run.report, expected), expected, who);
    return run.seconds;
}

// A filecrc.exe generate over the folder, from its start to its end.
double TimeConsoleGeneration(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& filecrc,
                             const CrcTable& expected, const char* who)
{
    const std::wstring manifest = folder.path + L"\\filecrc.txt";
    ::DeleteFileW(manifest.c_str());
    const HostRun run = peers.RunWindows(folder.path, filecrc, kGenerateArgs);
    CheckChecksums(ReadManifestEntries(manifest), expected, who);
    return run.seconds;
}

// The seconds that the 32-bit bound spent reading and taking CRCs.
struct BoundSplit {
    double read = 0;
    double crc = 0;
};

double TimeBound32(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& bound,
                   const CrcTable& expected, std::vector<BoundSplit>& splits)
{
    const HostRun run = peers.RunWindows(folder.path, bound, {});
    CheckChecksums(ParseHexReport(run.report, expected), expected, "the 32-bit bound");
    BoundSplit split;
    const size_t last = run.report.rfind("read-seconds");
    if (last == std::string::npos ||
        std::sscanf(run.report.c_str() + last, "read-seconds %lf crc-seconds %lf", &split.read, &split.crc) != 2)
        throw std::runtime_error("the 32-bit bound did not report its read and CRC times");
    splits.push_back(split);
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

// Seconds for the CRC-32 on `path` over the first `length` bytes of
// `buffer`, `passes` times.
double TimeCrc(Crc32Path path, const std::vector<BYTE>& buffer, size_t length, int passes)
{
    volatile uint32_t sink = 0;
    const double start = Now();
    for (int pass = 0; pass < passes; ++pass)
        sink = sink + Crc32UpdateOn(path, 0, buffer.data(), length);
    return Now() - start;
}

// The limit, measured: the serial bound (each file read whole, then its
// CRC-32 on the fastest path) run on every core at once, each core with its
// own buffer and its own share of the files. Reading from the page cache is
// a copy that costs a core too, and cores copying at once may share less
// than all of the memory's speed: so it is measured, not multiplied.
double TimeLimit(const FixtureFolder& folder, const CrcTable& expected, std::vector<std::vector<BYTE>>& buffers)
{
    std::atomic<bool> wrong{false};
    std::vector<std::thread> cores;
    const double start = Now();
    for (size_t core = 0; core < buffers.size(); ++core)
        cores.emplace_back([&, core] {
            for (size_t at = core; at < folder.names.size(); at += buffers.size()) {
                const std::wstring& name = folder.names[at];
                const size_t read = ReadWholeFile(folder.path + L"\\" + name, buffers[core]);
                if (Crc32Update(0, buffers[core].data(), read) != expected.at(name))
                    wrong = true;
            }
        });
    for (std::thread& core : cores)
        core.join();
    const double seconds = Now() - start;
    if (wrong)
        throw std::runtime_error("a CRC-32 of the measured limit differs");
    return seconds;
}

// Seconds per round of each measurement; `crc` covers as many bytes as the
// folder holds. gen32, bound32 and gen64 (the x86_64 filecrc.exe) stay empty
// when the shipped 32-bit build is left out; bound32Splits holds what the
// bound reports of its measured rounds.
struct Timings {
    std::vector<double> gen, verify, inTurn, read, crc, crcPclmul, crcVpclmul, crcPiece, crcPiecePclmul, crcPieceVpclmul,
        limit, mapped, sevenZip, rhash, gen32, bound32, gen64;
    std::vector<BoundSplit> bound32Splits;
};

// The rounds of the CRC over the 16 MiB buffer on the path the workers take.
const std::vector<double>& FastestCrcTimes(const Timings& timings)
{
    switch (FastestCrc32Path()) {
    case Crc32Path::Vpclmul:
        return timings.crcVpclmul;
    case Crc32Path::Pclmul:
        return timings.crcPclmul;
    case Crc32Path::Zlib:
        break;
    }
    return timings.crc;
}

using Measurement = std::pair<std::vector<double>*, std::function<double()>>;

// Runs `rounds` measured rounds after one that is not counted. Within a
// round the measurements take turns, and their order turns by one every
// round, so that the load of a shared machine, which drifts, and what one
// measurement leaves behind for the next weigh on all of them alike.
// `before` runs ahead of each measurement.
void TakeTurns(std::vector<Measurement>& measurements, int rounds, const std::function<void()>& before)
{
    for (int round = 0; round <= rounds; ++round) {
        for (size_t turn = 0; turn < measurements.size(); ++turn) {
            auto& [times, measure] = measurements[(turn + static_cast<size_t>(round)) % measurements.size()];
            before();
            const double seconds = measure();
            if (round > 0)
                times->push_back(seconds);
        }
    }
}

// The folder's measurements, kRepetitions rounds (TakeTurns).
Timings TimeFolder(const FixtureFolder& folder, const CrcTable& expected, const PeerRunner& peers,
                   std::vector<BYTE>& buffer, bool withCrc, const Options& options)
{
    const int crcPasses = static_cast<int>(folder.TotalBytes() / buffer.size());
    const int piecePasses = static_cast<int>(folder.TotalBytes() / kChecksumPiece);
    const bool pclmul = Crc32PathAvailable(Crc32Path::Pclmul);
    const bool vpclmul = Crc32PathAvailable(Crc32Path::Vpclmul);
    std::vector<std::vector<BYTE>> coreBuffers(DefaultWorkers(), std::vector<BYTE>(buffer.size()));
    Timings timings;
    std::vector<Measurement> measurements = {
        {&timings.gen, [&] { return TimeGeneration(folder, expected, DefaultWorkers()); }},
        {&timings.verify, [&] { return TimeMatchingVerification(folder.path, folder.names.size(), DefaultWorkers()); }},
        {&timings.inTurn, [&] { return TimeGeneration(folder, expected, 0); }},
        {&timings.read, [&] { return TimeReading(folder, buffer); }},
        {&timings.crc, [&] { return withCrc ? TimeCrc(Crc32Path::Zlib, buffer, buffer.size(), crcPasses) : 0.0; }},
        {&timings.crcPclmul, [&] {
            return withCrc && pclmul ? TimeCrc(Crc32Path::Pclmul, buffer, buffer.size(), crcPasses) : 0.0;
        }},
        // A worker's piece, over and over: in the core's cache, as a piece
        // just read is when its CRC is taken.
        {&timings.crcPiece, [&] { return withCrc ? TimeCrc(Crc32Path::Zlib, buffer, kChecksumPiece, piecePasses) : 0.0; }},
        {&timings.crcPiecePclmul, [&] {
            return withCrc && pclmul ? TimeCrc(Crc32Path::Pclmul, buffer, kChecksumPiece, piecePasses) : 0.0;
        }},
        {&timings.crcVpclmul, [&] {
            return withCrc && vpclmul ? TimeCrc(Crc32Path::Vpclmul, buffer, buffer.size(), crcPasses) : 0.0;
        }},
        {&timings.crcPieceVpclmul, [&] {
            return withCrc && vpclmul ? TimeCrc(Crc32Path::Vpclmul, buffer, kChecksumPiece, piecePasses) : 0.0;
        }},
        {&timings.limit, [&] { return TimeLimit(folder, expected, coreBuffers); }},
        {&timings.mapped, [&] { return withCrc ? TimeMappedCrc(folder, expected) : 0.0; }},
        {&timings.sevenZip, [&] { return TimePeer(peers, folder, k7zip, k7zipArgs, expected, "7-Zip"); }},
        {&timings.rhash, [&] { return TimePeer(peers, folder, kRhash, kRhashArgs, expected, "RHash"); }},
    };
    if (options.Shipped32()) {
        measurements.push_back({&timings.gen32, [&] {
            return TimeConsoleGeneration(peers, folder, options.filecrc32, expected, "the 32-bit filecrc.exe");
        }});
        measurements.push_back({&timings.bound32, [&] {
            return TimeBound32(peers, folder, options.bound32, expected, timings.bound32Splits);
        }});
        measurements.push_back({&timings.gen64, [&] {
            return TimeConsoleGeneration(peers, folder, options.filecrc64, expected, "the x86_64 filecrc.exe");
        }});
    }
    // Before each: what the last measurement left running winds down.
    TakeTurns(measurements, kRepetitions, [] { ::Sleep(kSettleMs); });
    if (!timings.bound32Splits.empty()) // the warm-up round's
        timings.bound32Splits.erase(timings.bound32Splits.begin());
    return timings;
}

// Seconds per round of each measurement from disk; gen32 stays empty when
// the shipped 32-bit build is left out.
struct ColdTimings {
    std::vector<double> gen, oneWorker, inTurn, gen32, sevenZip;
};

// The page cache is emptied before each run, which then reads the folder
// from disk.
ColdTimings TimeCold(const FixtureFolder& folder, const CrcTable& expected, const PeerRunner& peers,
                     const Options& options)
{
    ColdTimings timings;
    std::vector<Measurement> measurements = {
        {&timings.gen, [&] { return TimeGeneration(folder, expected, DefaultWorkers()); }},
        {&timings.oneWorker, [&] { return TimeGeneration(folder, expected, 1); }},
        {&timings.inTurn, [&] { return TimeGeneration(folder, expected, 0); }},
        {&timings.sevenZip, [&] { return TimePeer(peers, folder, k7zip, k7zipArgs, expected, "7-Zip"); }},
    };
    if (options.Shipped32()) {
        measurements.push_back({&timings.gen32, [&] {
            return TimeConsoleGeneration(peers, folder, options.filecrc32, expected, "the 32-bit filecrc.exe");
        }});
    }
    TakeTurns(measurements, kColdRounds, [&] {
        peers.Run(folder.path, L"/bin/bash", {options.dropScript});
        ::Sleep(kSettleMs);
    });
    return timings;
}

// Seconds per round of verifying each archive in place, and of 7z t of it.
struct ArchiveTimings {
    std::vector<double> storedVerify, stored7z, deflatedVerify, deflated7z, modulesVerify, modules7z, deflate64Verify,
        deflate647z;
    uint64_t deflate64Bytes = 0;
};

// The real modules' archive, when there is one: what it holds.
struct ModulesArchive {
    ArchiveFixture fixture;
    size_t files = 0;
    uint64_t bytes = 0;
};

ArchiveTimings TimeArchives(const std::vector<ArchiveFixture>& archives, size_t files, const ModulesArchive* modules,
                            const Deflate64Fixture& deflate64, const PeerRunner& peers)
{
    ArchiveTimings timings;
    timings.deflate64Bytes = deflate64.bytes;
    const ArchiveFixture& stored = archives.at(0);
    const ArchiveFixture& deflated = archives.at(1);
    std::vector<Measurement> measurements = {
        {&timings.storedVerify, [&] { return TimeArchiveVerification(stored.path, files, DefaultWorkers()); }},
        {&timings.stored7z, [&] { return TimeSevenZipTest(peers, stored); }},
        {&timings.deflatedVerify, [&] { return TimeArchiveVerification(deflated.path, files, DefaultWorkers()); }},
        {&timings.deflated7z, [&] { return TimeSevenZipTest(peers, deflated); }},
        // Against 7z t on one core: one worker.
        {&timings.deflate64Verify, [&] { return TimeArchiveVerification(deflate64.archive.path, deflate64.files, 1); }},
        {&timings.deflate647z, [&] { return TimeSevenZipTest(peers, deflate64.archive); }},
    };
    if (modules) {
        measurements.push_back({&timings.modulesVerify, [&] {
            return TimeArchiveVerification(modules->fixture.path, modules->files, DefaultWorkers());
        }});
        measurements.push_back({&timings.modules7z, [&] { return TimeSevenZipTest(peers, modules->fixture); }});
    }
    TakeTurns(measurements, kArchiveRounds, [] { ::Sleep(kSettleMs); });
    return timings;
}

// Each round's seconds, a line per round and a column per measurement, for a
// closer look at the noise; a measurement left out (empty) has no column.
using RoundColumns = std::vector<std::pair<const char*, const std::vector<double>*>>;

void WriteRounds(const std::wstring& path, const RoundColumns& columns)
{
    RoundColumns taken;
    for (const auto& column : columns)
        if (!column.second->empty())
            taken.push_back(column);
    std::string text;
    for (size_t at = 0; at < taken.size(); ++at)
        text += std::string(at ? "," : "") + taken[at].first;
    text += "\n";
    char value[32];
    for (size_t round = 0; !taken.empty() && round < taken[0].second->size(); ++round) {
        for (size_t at = 0; at < taken.size(); ++at) {
            std::snprintf(value, sizeof value, "%s%.6f", at ? "," : "", taken[at].second->at(round));
            text += value;
        }
        text += "\n";
    }
    WriteSmallFile(path, text);
}

// A ratio of two measurements taken in the same round, over the rounds, and
// the ratio of their best rounds: on a shared machine, load only ever slows
// a measurement down, so each one's fastest round is the least disturbed.
struct Ratio {
    double median = 0;
    double lowest = 0;
    double highest = 0;
    double best = 0;
};

double Best(const std::vector<double>& seconds)
{
    return *std::min_element(seconds.begin(), seconds.end());
}

Ratio RatioOf(const std::vector<double>& numerators, const std::vector<double>& denominators)
{
    std::vector<double> ratios;
    for (size_t round = 0; round < numerators.size(); ++round)
        ratios.push_back(numerators[round] / denominators[round]);
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    return {Median(ratios), *lowest, *highest, Best(numerators) / Best(denominators)};
}

const char* Verdict(bool met)
{
    return met ? "met" : "missed";
}

// Each archive's speeds and ratio; returns the ratio of the best rounds over
// the stored and the deflated archive together (Deflate64 has its own).
double PrintArchives(uint64_t bytes, const ArchiveTimings& timings)
{
    const Ratio stored = RatioOf(timings.stored7z, timings.storedVerify);
    const Ratio deflated = RatioOf(timings.deflated7z, timings.deflatedVerify);
    std::printf("archive: %zu rounds; the large folder's files and manifest packed by 7-Zip, verified in place "
                "against 7z t of the same archive\n",
                timings.storedVerify.size());
    std::printf("archive: stored   verify %.0f MB/s, 7z t %.0f MB/s; verify/7z-t %.2f (rounds %.2f to %.2f), best %.2f\n",
                MBps(bytes, Median(timings.storedVerify)), MBps(bytes, Median(timings.stored7z)), stored.median,
                stored.lowest, stored.highest, stored.best);
    std::printf("archive: deflated verify %.0f MB/s, 7z t %.0f MB/s; verify/7z-t %.2f (rounds %.2f to %.2f), best %.2f\n",
                MBps(bytes, Median(timings.deflatedVerify)), MBps(bytes, Median(timings.deflated7z)), deflated.median,
                deflated.lowest, deflated.highest, deflated.best);
    const Ratio deflate64 = RatioOf(timings.deflate647z, timings.deflate64Verify);
    std::printf("archive: deflate64 (Windows modules, 7z -mm=Deflate64, one worker) verify %.0f MB/s, 7z t %.0f MB/s; "
                "verify/7z-t %.2f (rounds %.2f to %.2f), best %.2f\n",
                MBps(timings.deflate64Bytes, Median(timings.deflate64Verify)),
                MBps(timings.deflate64Bytes, Median(timings.deflate647z)), deflate64.median, deflate64.lowest,
                deflate64.highest, deflate64.best);
    return (Best(timings.stored7z) + Best(timings.deflated7z)) / (Best(timings.storedVerify) + Best(timings.deflatedVerify));
}

// The real modules' archive against 7z t; returns the ratio of the best rounds.
double PrintModulesArchive(const ModulesArchive& modules, const ArchiveTimings& timings)
{
    const Ratio ratio = RatioOf(timings.modules7z, timings.modulesVerify);
    uint64_t packed = 0;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(modules.fixture.path.c_str(), GetFileExInfoStandard, &data))
        packed = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    std::printf("archive: modules  %zu real modules (%.0f MB in %.0f MB, 7-Zip deflate) verify %.0f MB/s, 7z t %.0f MB/s; "
                "verify/7z-t %.2f (rounds %.2f to %.2f), best %.2f\n",
                modules.files, modules.bytes / 1e6, packed / 1e6, MBps(modules.bytes, Median(timings.modulesVerify)),
                MBps(modules.bytes, Median(timings.modules7z)), ratio.median, ratio.lowest, ratio.highest, ratio.best);
    return ratio.best;
}

void PrintShipped32(uint64_t bytes, double files, const Timings& big, const Timings& many)
{
    const Ratio toBound = RatioOf(big.bound32, big.gen32);
    const Ratio vsX64 = RatioOf(big.gen64, big.gen32);
    std::printf("gen32:  %6.0f MB/s  the shipped 32-bit filecrc.exe generate over the large folder, start to end; "
                "gen32/bound32 %.2f (rounds %.2f to %.2f), best %.2f\n",
                MBps(bytes, Median(big.gen32)), toBound.median, toBound.lowest, toBound.highest, toBound.best);
    std::vector<double> reads;
    std::vector<double> crcs;
    for (const BoundSplit& split : big.bound32Splits) {
        reads.push_back(split.read);
        crcs.push_back(split.crc);
    }
    const std::vector<double>& crc64 = FastestCrcTimes(big);
    std::printf("bound32: %5.0f MB/s  a 32-bit program of the same toolchain and zlib reading each file whole into "
                "one buffer and taking the workers' CRC-32 (%s), start to end; inside it read %.0f MB/s, crc %.0f MB/s "
                "(crc32/crc64 %.2f)\n",
                MBps(bytes, Median(big.bound32)), Crc32PathName(FastestCrc32Path()), MBps(bytes, Median(reads)),
                MBps(bytes, Median(crcs)), Median(crc64) / Median(crcs));
    std::printf("gen64:  %6.0f MB/s  the x86_64 filecrc.exe generate, start to end; gen32/gen64 %.2f (rounds %.2f "
                "to %.2f), best %.2f\n",
                MBps(bytes, Median(big.gen64)), vsX64.median, vsX64.lowest, vsX64.highest, vsX64.best);
    std::printf("small32: gen32 %.0f files/s, bound32 %.0f files/s (gen32/bound32 %.2f), gen64 %.0f files/s "
                "(gen32/gen64 %.2f)\n",
                files / Median(many.gen32), files / Median(many.bound32), RatioOf(many.bound32, many.gen32).median,
                files / Median(many.gen64), RatioOf(many.gen64, many.gen32).median);
}

void PrintCold(uint64_t bytes, const ColdTimings& cold)
{
    const Ratio gen = RatioOf(cold.sevenZip, cold.gen);
    std::printf("cold:   %d rounds, the page cache emptied before each run; gen %.0f MB/s, 7z %.0f MB/s; gen/7z %.2f "
                "(rounds %.2f to %.2f), best %.2f\n",
                kColdRounds, MBps(bytes, Median(cold.gen)), MBps(bytes, Median(cold.sevenZip)), gen.median,
                gen.lowest, gen.highest, gen.best);
    const Ratio toInTurn = RatioOf(cold.inTurn, cold.gen);
    const Ratio oneToInTurn = RatioOf(cold.inTurn, cold.oneWorker);
    std::printf("cold:   %u workers %.0f MB/s, one worker %.0f MB/s, in turn (the dialog's way, one reader) %.0f MB/s; "
                "gen/in-turn %.2f (rounds %.2f to %.2f), one-worker/in-turn %.2f\n",
                DefaultWorkers(), MBps(bytes, Median(cold.gen)), MBps(bytes, Median(cold.oneWorker)),
                MBps(bytes, Median(cold.inTurn)), toInTurn.median, toInTurn.lowest, toInTurn.highest, oneToInTurn.median);
    if (!cold.gen32.empty()) {
        const Ratio gen32 = RatioOf(cold.sevenZip, cold.gen32);
        std::printf("cold:   gen32 %.0f MB/s; gen32/7z %.2f (rounds %.2f to %.2f), best %.2f\n",
                    MBps(bytes, Median(cold.gen32)), gen32.median, gen32.lowest, gen32.highest, gen32.best);
    }
}

int RunBenchmark(const std::wstring& root, const std::wstring& wrapper, const Options& options)
{
    if (!::CreateDirectoryW(root.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot create " + Utf8(root));
    int writtenLarge = 0;
    int writtenSmall = 0;
    const FixtureFolder large = PrepareFixture(root + L"\\large", L"large", kLargeFiles, kLargeSize, 1, writtenLarge);
    const FixtureFolder small = PrepareFixture(root + L"\\small", L"small", kSmallFiles, kSmallSize, 2, writtenSmall);
    std::printf("fixtures: %d x %.0f MiB (%d written now), %d x %.0f KiB (%d written now)\n", kLargeFiles,
                MiB(kLargeSize), writtenLarge, kSmallFiles, kSmallSize / 1024.0, writtenSmall);
    std::printf("%d rounds after a warm-up round, the measurements taking turns in each; a ratio is the median of the "
                "rounds' own ratios, and \"best\" the ratio of each side's fastest round; MB = 10^6 bytes\n",
                kRepetitions);
    std::fflush(stdout);

    std::vector<BYTE> buffer(kLargeSize);
    const CrcTable largeCrcs = WarmUp(large, buffer);
    const CrcTable smallCrcs = WarmUp(small, buffer);

    // Every process is started before the measurements (see host_tool.h);
    // the unmeasured first rounds then take the costs of the forks.
    const MemoryUse workingSet = MeasureInChild(L"generate", large.path, root);
    const ManifestLoads loads = MeasureManifestLoads(root);
    const DiffLoads diffs = MeasureDiffLoads(root);
    const PeerRunner peers(wrapper, root);
    const Timings big = TimeFolder(large, largeCrcs, peers, buffer, true, options);
    const Timings many = TimeFolder(small, smallCrcs, peers, buffer, false, options);
    WriteRounds(root + L"\\rounds-large.csv",
                {{"gen", &big.gen}, {"verify", &big.verify}, {"read", &big.read}, {"crc", &big.crc},
                 {"crc-pclmul", &big.crcPclmul}, {"crc-vpclmul", &big.crcVpclmul}, {"limit", &big.limit},
                 {"7z", &big.sevenZip}, {"rhash", &big.rhash}, {"gen32", &big.gen32}, {"bound32", &big.bound32},
                 {"gen64", &big.gen64}});
    std::unique_ptr<ModulesArchive> modules;
    if (!options.modulesDir.empty()) {
        modules = std::make_unique<ModulesArchive>();
        modules->fixture = PrepareModulesArchive(root, options.modulesDir, peers, modules->files, modules->bytes);
    }
    const ArchiveTimings zipped =
        TimeArchives(PrepareArchives(root, large, peers), large.names.size(), modules.get(),
                     PrepareDeflate64Archive(root, peers), peers);
    const ScaleFigures scale = MeasureScale(root, kScaleRounds);
    const SfvFigures sfv = MeasureSfv(large, root, kSfvRounds);
    // Last: emptying the page cache throws out every other fixture too.
    const ColdTimings cold = options.Cold() ? TimeCold(large, largeCrcs, peers, options) : ColdTimings();
    if (options.Cold())
        WriteRounds(root + L"\\rounds-cold.csv",
                    {{"gen", &cold.gen}, {"one-worker", &cold.oneWorker}, {"in-turn", &cold.inTurn},
                     {"7z", &cold.sevenZip}, {"gen32", &cold.gen32}});

    const uint64_t bytes = large.TotalBytes();
    const bool pclmul = Crc32PathAvailable(Crc32Path::Pclmul);
    const bool vpclmul = Crc32PathAvailable(Crc32Path::Vpclmul);
    const double read = MBps(bytes, Median(big.read));
    const double crc = MBps(bytes, Median(big.crc));
    const double crcPclmul = pclmul ? MBps(bytes, Median(big.crcPclmul)) : 0.0;
    const std::vector<double>& fastestCrc = FastestCrcTimes(big);
    const double crcFastest = MBps(bytes, Median(fastestCrc));
    // In each round the bound's time for the folder is the read's and the
    // fastest CRC's together; a ratio of throughputs is the inverse ratio of times.
    std::vector<double> boundTimes;
    for (size_t round = 0; round < big.read.size(); ++round)
        boundTimes.push_back(big.read[round] + fastestCrc[round]);
    const Ratio toBound = RatioOf(boundTimes, big.gen);
    const Ratio vs7zip = RatioOf(big.sevenZip, big.gen);
    const Ratio verifyToGen = RatioOf(big.gen, big.verify);
    const Ratio vsRhash = RatioOf(big.rhash, big.gen);
    const Ratio smallVs7zip = RatioOf(many.sevenZip, many.gen);
    const Ratio smallVsRhash = RatioOf(many.rhash, many.gen);
    const double files = double(small.names.size());
    // The limit: the serial bound run on every core the run may use at once,
    // in each round (measured); beside it, the bound times the cores.
    const unsigned cores = DefaultWorkers();
    const std::vector<double>& limitTimes = big.limit;
    const double limit = MBps(bytes, Median(big.limit));
    const double limitBest = MBps(bytes, *std::min_element(big.limit.begin(), big.limit.end()));
    const double multiplied = cores / (1 / read + 1 / crcFastest);
    const Ratio pclmulToZlib = pclmul ? RatioOf(big.crc, big.crcPclmul) : Ratio();
    const Ratio piecePclmulToZlib = pclmul ? RatioOf(big.crcPiece, big.crcPiecePclmul) : Ratio();
    const Ratio vpclmulToZlib = vpclmul ? RatioOf(big.crc, big.crcVpclmul) : Ratio();
    const Ratio pieceVpclmulToZlib = vpclmul ? RatioOf(big.crcPiece, big.crcPieceVpclmul) : Ratio();
    const Ratio pieceVpclmulToPclmul = vpclmul ? RatioOf(big.crcPiecePclmul, big.crcPieceVpclmul) : Ratio();
    const Ratio genToLimit = RatioOf(limitTimes, big.gen);
    const Ratio verifyToLimit = RatioOf(limitTimes, big.verify);
    const Ratio verifyVs7zip = RatioOf(big.sevenZip, big.verify);
    const Ratio inTurnVs7zip = RatioOf(big.sevenZip, big.inTurn);
    const double mapped = MBps(bytes, Median(big.mapped));

    std::printf("gen:    %6.0f MB/s  GenerateCrcFile as filecrc generate runs it (%u workers) over the large folder; "
                "gen/limit %.2f (rounds %.2f to %.2f), best %.2f\n",
                MBps(bytes, Median(big.gen)), cores, genToLimit.median, genToLimit.lowest, genToLimit.highest,
                genToLimit.best);
    std::printf("verify: %6.0f MB/s  ReadManifestFile and VerifyFolder as filecrc verify runs them; verify/gen %.2f "
                "(rounds %.2f to %.2f; target >= 0.95: %s); verify/limit %.2f, best %.2f; verify/7z %.2f, best %.2f\n",
                MBps(bytes, Median(big.verify)), verifyToGen.median, verifyToGen.lowest, verifyToGen.highest,
                verifyToGen.median >= 0.95 ? "met" : "missed", verifyToLimit.median, verifyToLimit.best,
                verifyVs7zip.median, verifyVs7zip.best);
    std::printf("inturn: %6.0f MB/s  GenerateCrcFile the dialog's way, each file read whole in turn; inturn/7z %.2f\n",
                MBps(bytes, Median(big.inTurn)), inTurnVs7zip.median);
    std::printf("read:   %6.0f MB/s  whole-file reads into one reused buffer\n", read);
    std::printf("crc:    %6.0f MB/s  zlib crc32 over a 16 MiB buffer in memory, one core\n", crc);
    std::printf("crc:    %6.0f MB/s  zlib crc32 over a worker's %u KiB piece, again and again (in the core's cache), "
                "one core\n",
                MBps(bytes, Median(big.crcPiece)), kChecksumPiece / 1024);
    if (pclmul) {
        std::printf("crc:    %6.0f MB/s  pclmul: folding with PCLMULQDQ over the 16 MiB buffer, one core; pclmul/zlib "
                    "%.2f (rounds %.2f to %.2f), best %.2f\n",
                    crcPclmul, pclmulToZlib.median, pclmulToZlib.lowest, pclmulToZlib.highest, pclmulToZlib.best);
        std::printf("crc:    %6.0f MB/s  pclmul over the worker's piece, one core; pclmul/zlib %.2f (rounds %.2f to "
                    "%.2f), best %.2f\n",
                    MBps(bytes, Median(big.crcPiecePclmul)), piecePclmulToZlib.median, piecePclmulToZlib.lowest,
                    piecePclmulToZlib.highest, piecePclmulToZlib.best);
    } else
        std::printf("crc:    pclmul: left out: this processor has no PCLMULQDQ\n");
    if (vpclmul) {
        std::printf("crc:    %6.0f MB/s  vpclmul: folding with VPCLMULQDQ on 512-bit registers over the 16 MiB buffer, "
                    "one core; vpclmul/zlib %.2f (rounds %.2f to %.2f), best %.2f\n",
                    MBps(bytes, Median(big.crcVpclmul)), vpclmulToZlib.median, vpclmulToZlib.lowest,
                    vpclmulToZlib.highest, vpclmulToZlib.best);
        std::printf("crc:    %6.0f MB/s  vpclmul over the worker's piece, one core; vpclmul/zlib %.2f (rounds %.2f to "
                    "%.2f), best %.2f; vpclmul/pclmul %.2f, best %.2f\n",
                    MBps(bytes, Median(big.crcPieceVpclmul)), pieceVpclmulToZlib.median, pieceVpclmulToZlib.lowest,
                    pieceVpclmulToZlib.highest, pieceVpclmulToZlib.best, pieceVpclmulToPclmul.median,
                    pieceVpclmulToPclmul.best);
    } else
        std::printf("crc:    vpclmul: left out: this processor (or its system) has no VPCLMULQDQ on 512-bit registers\n");
    std::printf("crc:    the workers take %s\n", Crc32PathName(FastestCrc32Path()));
    std::printf("mapped: %6.0f MB/s  zlib crc32 over each file mapped into memory (no copy)\n", mapped);
    std::printf("bound:  %6.0f MB/s  1 / (1/read + 1/crc), one core, the fastest CRC; gen/bound %.2f (rounds %.2f to "
                "%.2f), best %.2f\n",
                1 / (1 / read + 1 / crcFastest), toBound.median, toBound.lowest, toBound.highest, toBound.best);
    std::printf("limit:  %6.0f MB/s  measured: the bound run on all %u cores at once, each reading and checksumming "
                "its own files (best round %.0f MB/s); the bound times the cores: %.0f MB/s (measured/multiplied "
                "%.2f); mapped instead of read: %.0f MB/s\n",
                limit, cores, limitBest, multiplied, limit / multiplied, mapped * cores);
    std::printf("7z:     %6.0f MB/s  7z h -scrcCRC32; gen/7z %.2f (rounds %.2f to %.2f), best %.2f\n",
                MBps(bytes, Median(big.sevenZip)), vs7zip.median, vs7zip.lowest, vs7zip.highest, vs7zip.best);
    std::printf("rhash:  %6.0f MB/s  rhash --crc32; gen/rhash %.2f (rounds %.2f to %.2f)\n",
                MBps(bytes, Median(big.rhash)), vsRhash.median, vsRhash.lowest, vsRhash.highest);
    std::printf("small:  gen %.0f files/s, read %.0f files/s, 7z %.0f files/s (gen/7z %.2f), "
                "rhash %.0f files/s (gen/rhash %.2f)\n",
                files / Median(many.gen), files / Median(many.read), files / Median(many.sevenZip),
                smallVs7zip.median, files / Median(many.rhash), smallVsRhash.median);
    std::printf("small:  verify %.0f files/s (verify/gen %.2f)\n", files / Median(many.verify),
                RatioOf(many.gen, many.verify).median);
    std::printf("peak working set of a generation (%u workers, 64 x 16 MiB files): %.1f MiB (%.1f MiB before it)\n",
                cores, MiB(workingSet.peak), MiB(workingSet.atStart));
    PrintScale(scale, loads);
    PrintSfv(sfv, large.TotalBytes());
    PrintDiff(diffs);
    if (options.Shipped32())
        PrintShipped32(bytes, files, big, many);
    if (options.Cold())
        PrintCold(bytes, cold);
    const double archiveVs7z = PrintArchives(bytes, zipped);
    const double modulesVs7z = modules ? PrintModulesArchive(*modules, zipped) : 0.0;

    // The last lines take the best rounds: their ratios move least from run
    // to run on a shared machine.
    std::printf("targets (gen and verify: to-limit >= 0.80 of the measured limit, vs-7zip >= 3.00, best rounds): %s\n",
                Verdict(genToLimit.best >= 0.80 && verifyToLimit.best >= 0.80 && vs7zip.best >= 3.0 &&
                        verifyVs7zip.best >= 3.0));
    std::printf("targets (crc: pclmul >= 4.00 x zlib on one core over the worker's piece, best rounds): %s\n",
                pclmul ? Verdict(piecePclmulToZlib.best >= 4.0) : "left out");
    // The shipped build's and the cold part's last lines, or why they are left out.
    char shipped32Line[256];
    char coldLine[256];
    std::snprintf(shipped32Line, sizeof shipped32Line, "shipped32: left out: %s", options.shipped32LeftOut.c_str());
    std::snprintf(coldLine, sizeof coldLine, "cold: left out: %s", options.coldLeftOut.c_str());
    if (options.Shipped32()) {
        const double toBound32 = RatioOf(big.bound32, big.gen32).best;
        const double vsX64 = RatioOf(big.gen64, big.gen32).best;
        std::printf("targets (shipped32: ratio-to-bound >= 0.85, vs-x64 >= 0.80, best rounds): %s\n",
                    Verdict(toBound32 >= 0.85 && vsX64 >= 0.80));
        std::snprintf(shipped32Line, sizeof shipped32Line, "shipped32: ratio-to-bound %.2f vs-x64 %.2f", toBound32,
                      vsX64);
        // Whole processes, each from its start to its end: the console tool
        // (both builds) against 7z h.
        const double x64Vs7zip = RatioOf(big.sevenZip, big.gen64).best;
        const double shipped32Vs7zip = RatioOf(big.sevenZip, big.gen32).best;
        std::printf("targets (whole process: filecrc generate vs 7z h >= 3.00, best rounds): %s\n",
                    Verdict(x64Vs7zip >= 3.0 && shipped32Vs7zip >= 3.0));
        std::printf("whole-process: x64 vs-7zip %.2f shipped32 vs-7zip %.2f\n", x64Vs7zip, shipped32Vs7zip);
    }
    if (options.Cold()) {
        const double coldVs7zip = RatioOf(cold.sevenZip, cold.gen).best;
        const double coldToInTurn = RatioOf(cold.inTurn, cold.gen).best;
        bool met = coldVs7zip >= 1.5 && coldToInTurn >= 1.0;
        std::snprintf(coldLine, sizeof coldLine, "cold: vs-7zip %.2f to-in-turn %.2f", coldVs7zip, coldToInTurn);
        if (options.Shipped32()) {
            const double cold32Vs7zip = RatioOf(cold.sevenZip, cold.gen32).best;
            met = met && cold32Vs7zip >= 0.95;
            std::snprintf(coldLine, sizeof coldLine, "cold: vs-7zip %.2f to-in-turn %.2f shipped32 %.2f", coldVs7zip,
                          coldToInTurn, cold32Vs7zip);
        }
        std::printf("targets (cold: vs-7zip >= 1.50 and to-in-turn >= 1.00, best rounds): %s\n", Verdict(met));
    }
    std::printf("targets (archive: vs-7z-t >= 0.90; modules: vs-7z-t >= 1.70, best rounds): %s\n",
                Verdict(archiveVs7z >= 0.90 && (!modules || modulesVs7z >= 1.70)));
    const double deflate64Vs7z = RatioOf(zipped.deflate647z, zipped.deflate64Verify).best;
    std::printf("targets (archive deflate64: vs-7z-t >= 0.80 on one worker, best rounds): %s\n",
                Verdict(deflate64Vs7z >= 0.80));
    std::printf("limit: %.0f MB/s gen-to-limit: %.2f verify-to-limit: %.2f vs-7zip: %.2f verify-vs-7zip: %.2f\n",
                limitBest, genToLimit.best, verifyToLimit.best, vs7zip.best, verifyVs7zip.best);
    if (pclmul)
        std::printf("crc: pclmul-to-zlib piece %.2f buffer %.2f\n", piecePclmulToZlib.best, pclmulToZlib.best);
    if (vpclmul)
        std::printf("crc: vpclmul-to-zlib piece %.2f buffer %.2f\n", pieceVpclmulToZlib.best, vpclmulToZlib.best);
    std::printf("%s\n%s\n", shipped32Line, coldLine);
    if (modules)
        std::printf("archive: vs-7z-t %.2f modules vs-7z-t %.2f\n", archiveVs7z, modulesVs7z);
    else
        std::printf("archive: vs-7z-t %.2f modules: left out: %s\n", archiveVs7z, options.modulesLeftOut.c_str());
    std::printf("archive-deflate64: vs-7z-t %.2f\n", deflate64Vs7z);
    return 0;
}

// The SFV part alone, for `generate_bench --sfv <fixture folder>`: the large
// folder made or kept, stamped, and verified through filecrc.txt and an SFV
// file in turns.
int RunSfvPart(const std::wstring& root)
{
    if (!::CreateDirectoryW(root.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot create " + Utf8(root));
    int written = 0;
    const FixtureFolder large = PrepareFixture(root + L"\\large", L"large", kLargeFiles, kLargeSize, 1, written);
    std::vector<BYTE> buffer(kLargeSize);
    WarmUp(large, buffer);
    Generate(large.path, DefaultWorkers());
    PrintSfv(MeasureSfv(large, root, kSfvRounds), large.TotalBytes());
    return 0;
}

// Reads the optional parts from argv[3] on; false on anything else.
bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int at = 3; at < argc;) {
        const std::wstring option = argv[at];
        if (option == L"--shipped32" && at + 3 < argc) {
            options.filecrc32 = argv[at + 1];
            options.bound32 = argv[at + 2];
            options.filecrc64 = argv[at + 3];
            at += 4;
        } else if (option == L"--shipped32-left-out" && at + 1 < argc) {
            options.shipped32LeftOut = Utf8(argv[at + 1]);
            at += 2;
        } else if (option == L"--cold" && at + 1 < argc) {
            options.dropScript = argv[at + 1];
            at += 2;
        } else if (option == L"--cold-left-out" && at + 1 < argc) {
            options.coldLeftOut = Utf8(argv[at + 1]);
            at += 2;
        } else if (option == L"--modules" && at + 1 < argc) {
            options.modulesDir = argv[at + 1];
            at += 2;
        } else if (option == L"--modules-left-out" && at + 1 < argc) {
            options.modulesLeftOut = Utf8(argv[at + 1]);
            at += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        if (argc == 5 && std::wstring(argv[1]) == L"--memory")
            return RunMemoryChild(argv[2], argv[3], argv[4]);
        if (argc == 3 && std::wstring(argv[1]) == L"--sfv")
            return RunSfvPart(argv[2]);
        if (argc == 5 && std::wstring(argv[1]) == L"--peer-runner")
            return ServePeerRuns(argv[2], argv[3], static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)));
        Options options;
        if (argc < 3 || !ParseOptions(argc, argv, options)) {
            std::fprintf(stderr, "usage: generate_bench <fixture folder> <bench-peer.sh> "
                                 "[--shipped32 FILECRC32 BOUND32 FILECRC64 | --shipped32-left-out REASON] "
                                 "[--cold DROP-SCRIPT | --cold-left-out REASON] "
                                 "[--modules HOST-FOLDER | --modules-left-out REASON]\n");
            return 2;
        }
        return RunBenchmark(argv[1], argv[2], options);
    } catch (const std::exception& error) {
        std::printf("bench failed: %s\n", error.what());
        return 1;
    }
}
