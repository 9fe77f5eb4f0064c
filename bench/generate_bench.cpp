// The generation benchmark, run under Wine by scripts/bench.sh:
//   generate_bench <fixture folder> <bench-peer.sh>
// builds (or reuses) its fixtures in the fixture folder, warms the cache and
// prints, over several rounds: generation throughput against the plain read
// and CRC limits and against 7-Zip and RHash, the verification of the
// manifest just written against the generation, file rates over many small
// files, the generation's peak working set, and how the costs grow with the
// folder and the manifest (scale_bench.h).
//   generate_bench --memory generate|verify <folder> <result file>
// is the child that one operation runs in for a working-set figure, and
//   generate_bench --peer-runner <bench-peer.sh> <scratch folder> <parent id>
// the child that starts the peers for the measuring process.
#include "bench_files.h"
#include "host_tool.h"
#include "scale_bench.h"
#include "scoped_handle.h"
#include "timed_runs.h"

#include "manifest/crc32.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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
constexpr DWORD kSettleMs = 200;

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

double TimePeer(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments, const CrcTable& expected, const char* who)
{
    const HostRun run = peers.Run(folder.path, program, arguments);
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

// Seconds for zlib's crc32 over `buffer`, `passes` times.
double TimeCrc(const std::vector<BYTE>& buffer, int passes)
{
    volatile uint32_t sink = 0;
    const double start = Now();
    for (int pass = 0; pass < passes; ++pass)
        sink = sink + CalcCrc32(buffer.data(), static_cast<uint32_t>(buffer.size()));
    return Now() - start;
}

// Seconds per round of each measurement; `crc` covers as many bytes as the
// folder holds.
struct Timings {
    std::vector<double> gen, verify, read, crc, sevenZip, rhash;
};

// One unmeasured round, then kRepetitions measured ones. Within a round the
// measurements take turns, and their order turns by one every round, so that
// the load of a shared machine, which drifts, and what one measurement
// leaves behind for the next weigh on all of them alike.
Timings TimeFolder(const FixtureFolder& folder, const CrcTable& expected, const PeerRunner& peers,
                   std::vector<BYTE>& buffer, bool withCrc)
{
    const int crcPasses = static_cast<int>(folder.TotalBytes() / buffer.size());
    Timings timings;
    std::vector<std::pair<std::vector<double>*, std::function<double()>>> measurements = {
        {&timings.gen, [&] { return TimeGeneration(folder, expected); }},
        {&timings.verify, [&] { return TimeMatchingVerification(folder.path, folder.names.size()); }},
        {&timings.read, [&] { return TimeReading(folder, buffer); }},
        {&timings.crc, [&] { return withCrc ? TimeCrc(buffer, crcPasses) : 0.0; }},
        {&timings.sevenZip, [&] { return TimePeer(peers, folder, k7zip, k7zipArgs, expected, "7-Zip"); }},
        {&timings.rhash, [&] { return TimePeer(peers, folder, kRhash, kRhashArgs, expected, "RHash"); }},
    };
    for (int round = 0; round <= kRepetitions; ++round) {
        for (size_t turn = 0; turn < measurements.size(); ++turn) {
            auto& [times, measure] = measurements[(turn + static_cast<size_t>(round)) % measurements.size()];
            ::Sleep(kSettleMs); // what the last measurement left running winds down
            const double seconds = measure();
            if (round > 0)
                times->push_back(seconds);
        }
    }
    return timings;
}

// Each round's seconds, a line per round, for a closer look at the noise.
void WriteRounds(const std::wstring& path, const Timings& timings)
{
    std::string text = "gen,verify,read,crc,7z,rhash\n";
    char line[160];
    for (size_t round = 0; round < timings.gen.size(); ++round) {
        std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\n", timings.gen[round],
                      timings.verify[round], timings.read[round], timings.crc[round], timings.sevenZip[round],
                      timings.rhash[round]);
        text += line;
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

int RunBenchmark(const std::wstring& root, const std::wstring& wrapper)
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
    const PeerRunner peers(wrapper, root);
    const Timings big = TimeFolder(large, largeCrcs, peers, buffer, true);
    const Timings many = TimeFolder(small, smallCrcs, peers, buffer, false);
    WriteRounds(root + L"\\rounds-large.csv", big);
    const ScaleFigures scale = MeasureScale(root, kScaleRounds);

    const uint64_t bytes = large.TotalBytes();
    const double read = MBps(bytes, Median(big.read));
    const double crc = MBps(bytes, Median(big.crc));
    // In each round the bound's time for the folder is the read's and the
    // CRC's together; a ratio of throughputs is the inverse ratio of times.
    std::vector<double> boundTimes;
    for (size_t round = 0; round < big.read.size(); ++round)
        boundTimes.push_back(big.read[round] + big.crc[round]);
    const Ratio toBound = RatioOf(boundTimes, big.gen);
    const Ratio vs7zip = RatioOf(big.sevenZip, big.gen);
    const Ratio verifyToGen = RatioOf(big.gen, big.verify);
    const Ratio vsRhash = RatioOf(big.rhash, big.gen);
    const Ratio smallVs7zip = RatioOf(many.sevenZip, many.gen);
    const Ratio smallVsRhash = RatioOf(many.rhash, many.gen);
    const double files = double(small.names.size());

    std::printf("gen:    %6.0f MB/s  GenerateCrcFile over the large folder\n", MBps(bytes, Median(big.gen)));
    std::printf("verify: %6.0f MB/s  ReadManifestFile and VerifyFolder over the large folder; verify/gen %.2f "
                "(rounds %.2f to %.2f; target >= 0.95: %s)\n",
                MBps(bytes, Median(big.verify)), verifyToGen.median, verifyToGen.lowest, verifyToGen.highest,
                verifyToGen.median >= 0.95 ? "met" : "missed");
    std::printf("read:   %6.0f MB/s  whole-file reads into one reused buffer\n", read);
    std::printf("crc:    %6.0f MB/s  zlib crc32 over a 16 MiB buffer in memory\n", crc);
    std::printf("bound:  %6.0f MB/s  1 / (1/read + 1/crc); gen/bound %.2f (rounds %.2f to %.2f), best %.2f\n",
                1 / (1 / read + 1 / crc), toBound.median, toBound.lowest, toBound.highest, toBound.best);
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
    std::printf("peak working set of a generation: %.1f MiB (%.1f MiB before it)\n", MiB(workingSet.peak),
                MiB(workingSet.atStart));
    PrintScale(scale, loads);
    // The last line takes the best rounds: their ratios move least from run
    // to run on a shared machine.
    std::printf("targets (ratio-to-bound >= 0.85, vs-7zip >= 1.00, best rounds): %s\n",
                toBound.best >= 0.85 && vs7zip.best >= 1.0 ? "met" : "missed");
    std::printf("ratio-to-bound: %.2f vs-7zip: %.2f\n", toBound.best, vs7zip.best);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        if (argc == 5 && std::wstring(argv[1]) == L"--memory")
            return RunMemoryChild(argv[2], argv[3], argv[4]);
        if (argc == 5 && std::wstring(argv[1]) == L"--peer-runner")
            return ServePeerRuns(argv[2], argv[3], static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)));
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
