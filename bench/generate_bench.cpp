// The generation benchmark, run under Wine by scripts/bench.sh:
//   generate_bench <fixture folder> <bench-peer.sh> [--rounds N] [--peers 7Z RHASH]
//                  [--filecrc FILECRC64] [SHIPPED32] [COLD] [MODULES]
// builds (or reuses) its fixtures in the fixture folder, warms the cache and
// prints, part after part, each line as soon as it is measured: generation
// throughput against the plain read and CRC limits and against 7-Zip and
// RHash, the verification of the manifest just written against the
// generation, file rates over many small files, the generation's peak
// working set, release archives against 7z t, how the costs grow with the
// folder and the manifest (scale_bench.h), the SFV part, the digest part
// (digest_bench.h) and the cold part; then the closing lines (report.h). It
// exits with 1 when a part failed.
// --rounds N measures N rounds in every part instead of its own count (a
// quick look at every line); --peers gives the host programs 7z and rhash
// (/usr/bin's by default); --filecrc the x86_64 filecrc.exe, which the
// digest part runs (and gen64 beside the shipped build).
// SHIPPED32 is `--shipped32 FILECRC32 BOUND32`: the shipped 32-bit
// filecrc.exe and the 32-bit bound (crc_bound.cpp), which then take their
// turns in the same rounds with the x86_64 filecrc.exe; or `--shipped32-left-out
// REASON`. COLD is `--cold DROP-SCRIPT`: a host script that empties the page
// cache, run before each timed run of the cold part; or `--cold-left-out
// REASON`. MODULES is `--modules HOST-FOLDER` or `--modules-left-out REASON`.
//   generate_bench --memory generate|verify <folder> <result file>
// is the child that one operation runs in for a working-set figure, and
//   generate_bench --peer-runner <bench-peer.sh> <scratch folder> <parent id>
// the child that starts the peers for the measuring process, and
//   generate_bench --sfv <fixture folder>
// runs the SFV part alone (make bench-sfv), and
//   generate_bench --digest <fixture folder> <bench-peer.sh> [OPTIONS]
// the digest part alone (make bench-digest), with the options above, and
//   generate_bench --folders <fixture folder> <bench-peer.sh> [OPTIONS]
// the large and small folders' lines alone (make bench-folders).
//
// A part is a call of Report::Run with the name its failure goes by: it
// measures, prints its lines with Line() and hands its closing lines to the
// report; what it throws is reported on its line and the next part runs.
#include "archive_bench.h"
#include "bench_files.h"
#include "bench_options.h"
#include "cold_bench.h"
#include "digest_bench.h"
#include "fixtures.h"
#include "folder_bench.h"
#include "host_tool.h"
#include "report.h"
#include "rounds.h"
#include "scale_bench.h"
#include "sfv_bench.h"
#include "timed_runs.h"

#include <windows.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <optional>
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
constexpr int kSfvRounds = 9;
constexpr int kDigestRounds = 7;

// A fixture folder and its files' checksums, once it is made and read.
struct ReadyFolder {
    FixtureFolder folder;
    CrcTable crcs;
};

// What a part needs from an earlier one (an optional or a pointer); throws
// when that one failed.
template <typename Made>
const auto& Need(const Made& made, const char* what)
{
    if (!made)
        throw std::runtime_error(std::string("needs ") + what + ", which failed above");
    return *made;
}

int RunBenchmark(const std::wstring& root, const std::wstring& wrapper, const Options& options)
{
    CreateFolder(root);
    NameFixturesFrom(root);
    Report report;
    std::vector<BYTE> buffer(kLargeSize);
    // The fixtures first, all of them: no process is started once the
    // measurements begin (host_tool.h).
    std::optional<ReadyFolder> large;
    std::optional<ReadyFolder> small;
    report.Run("large", [&] {
        int written = 0;
        large = ReadyFolder{PrepareFixture(root + L"\\large", L"large", kLargeFiles, kLargeSize, 1, written), {}};
    });
    report.Run("small", [&] {
        int written = 0;
        small = ReadyFolder{PrepareFixture(root + L"\\small", L"small", kSmallFiles, kSmallSize, 2, written), {}};
    });
    std::vector<ArchiveFixture> archives;
    report.Run("archives", [&] {
        const HostTool host(wrapper, root, L"fixture-result");
        archives = PrepareArchives(report, root, large ? &large->folder : nullptr, options, host);
    });
    Line("fixtures: %d x %.0f MiB, %d x %.0f KiB, archives of the large folder and of modules, in %s", kLargeFiles,
         MiB(kLargeSize), kSmallFiles, kSmallSize / 1024.0, Utf8(root).c_str());
    Line("%d rounds after a warm-up round, the measurements taking turns in each; a ratio is the median of the "
         "rounds' own ratios, and \"best\" the ratio of each side's fastest round; MB = 10^6 bytes",
         options.Rounds(kRepetitions));
    report.Run("warm-up", [&] {
        for (std::optional<ReadyFolder>* folder : {&large, &small})
            if (*folder)
                (*folder)->crcs = WarmUp((*folder)->folder, buffer);
    });

    // Every process is started before the measurements (see host_tool.h);
    // the unmeasured first rounds then take the costs of the forks.
    report.Run("peak working set", [&] {
        const FixtureFolder& folder = Need(large, "the large folder").folder;
        const MemoryUse use = MeasureInChild(L"generate", folder.path, root);
        Line("peak working set of a generation (%u workers, %d x 16 MiB files): %.1f MiB (%.1f MiB before it)",
             DefaultWorkers(), kLargeFiles, MiB(use.peak), MiB(use.atStart));
    });
    report.Run("manifest", [&] { RunManifestLoads(root); });
    report.Run("diff", [&] { RunDiffLoads(root); });
    std::unique_ptr<PeerRunner> peers;
    report.Run("peer runner", [&] { peers = std::make_unique<PeerRunner>(wrapper, root); });

    std::optional<Timings> big;
    report.Run("large folder", [&] {
        const ReadyFolder& folder = Need(large, "the large folder");
        big = TimeFolder(report, "large", folder.folder, folder.crcs, Need(peers, "the peer runner"), buffer, true,
                         options, options.Rounds(kRepetitions));
        WriteRounds(root + L"\\rounds-large.csv",
                    {{"gen", &big->gen}, {"verify", &big->verify}, {"read", &big->read}, {"crc", &big->crc},
                     {"crc-pclmul", &big->crcPclmul}, {"crc-vpclmul", &big->crcVpclmul}, {"limit", &big->limit},
                     {"7z", &big->sevenZip}, {"rhash", &big->rhash}, {"gen32", &big->gen32},
                     {"bound32", &big->bound32}, {"gen64", &big->gen64}});
        PrintLargeFolder(report, folder.folder, *big, options);
    });
    report.Run("small folder", [&] {
        const ReadyFolder& folder = Need(small, "the small folder");
        const Timings many = TimeFolder(report, "small", folder.folder, folder.crcs, Need(peers, "the peer runner"),
                                        buffer, false, options, options.Rounds(kRepetitions));
        PrintSmallFolder(folder.folder, many, options);
    });
    report.Run("archive", [&] { RunArchivePart(report, archives, Need(peers, "the peer runner"), options); });
    report.Run("scale", [&] { PrintScale(MeasureScale(root, options.Rounds(kScaleRounds))); });
    report.Run("sfv", [&] {
        const FixtureFolder& folder = Need(large, "the large folder").folder;
        Generate(folder.path, DefaultWorkers());
        PrintSfv(MeasureSfv(folder, root, options.Rounds(kSfvRounds)), folder.TotalBytes());
    });
    report.Run("digest", [&] {
        const FixtureFolder& folder = Need(large, "the large folder").folder;
        Generate(folder.path, DefaultWorkers());
        PrintDigests(report, folder,
                     TimeDigests(report, folder, Need(peers, "the peer runner"), wrapper, root, options,
                                 options.Rounds(kDigestRounds)));
    });
    // Last: emptying the page cache throws out every other fixture too.
    if (options.Cold())
        report.Run("cold", [&] {
            const ReadyFolder& folder = Need(large, "the large folder");
            RunColdPart(report, root, folder.folder, folder.crcs, Need(peers, "the peer runner"), options);
        });
    else
        report.Closing("cold: left out: " + options.coldLeftOut);
    return report.Finish();
}

// A part run alone (make bench-sfv, make bench-digest): the large folder
// made or kept, read into the cache and stamped, then `part` over it, under
// `name`.
int RunAlone(const std::wstring& root, const char* name, const std::function<void(Report&, const FixtureFolder&)>& part)
{
    CreateFolder(root);
    NameFixturesFrom(root);
    Report report;
    report.Run(name, [&] {
        int written = 0;
        const FixtureFolder large = PrepareFixture(root + L"\\large", L"large", kLargeFiles, kLargeSize, 1, written);
        std::vector<BYTE> buffer(kLargeSize);
        WarmUp(large, buffer);
        Generate(large.path, DefaultWorkers());
        part(report, large);
    });
    return report.Finish();
}

// `generate_bench --folders <fixture folder> <bench-peer.sh> [OPTIONS]`: the
// large and the small folder's lines alone (make bench-folders), without the
// shipped 32-bit build.
int RunFolderParts(const std::wstring& root, const std::wstring& wrapper, Options options)
{
    options.shipped32LeftOut = "the folders' part alone";
    CreateFolder(root);
    NameFixturesFrom(root);
    Report report;
    report.Run("folders", [&] {
        std::vector<BYTE> buffer(kLargeSize);
        int written = 0;
        const FixtureFolder large = PrepareFixture(root + L"\\large", L"large", kLargeFiles, kLargeSize, 1, written);
        const FixtureFolder small = PrepareFixture(root + L"\\small", L"small", kSmallFiles, kSmallSize, 2, written);
        const CrcTable largeCrcs = WarmUp(large, buffer);
        const CrcTable smallCrcs = WarmUp(small, buffer);
        const PeerRunner peers(wrapper, root);
        const Timings big = TimeFolder(report, "large", large, largeCrcs, peers, buffer, true, options,
                                       options.Rounds(kRepetitions));
        PrintLargeFolder(report, large, big, options);
        const Timings many = TimeFolder(report, "small", small, smallCrcs, peers, buffer, false, options,
                                        options.Rounds(kRepetitions));
        PrintSmallFolder(small, many, options);
    });
    return report.Finish();
}

// `generate_bench --sfv <fixture folder>`: verified through filecrc.txt and
// an SFV file in turns.
int RunSfvPart(const std::wstring& root)
{
    return RunAlone(root, "sfv", [&](Report&, const FixtureFolder& large) {
        PrintSfv(MeasureSfv(large, root, kSfvRounds), large.TotalBytes());
    });
}

// `generate_bench --digest <fixture folder> <bench-peer.sh> [OPTIONS]`:
// listed by filecrc export and its peers in turns.
int RunDigestPart(const std::wstring& root, const std::wstring& wrapper, const Options& options)
{
    return RunAlone(root, "digest", [&](Report& report, const FixtureFolder& large) {
        const PeerRunner peers(wrapper, root);
        PrintDigests(report, large,
                     TimeDigests(report, large, peers, wrapper, root, options, options.Rounds(kDigestRounds)));
    });
}

// Reads the optional parts from argv[3] on; false on anything else.
bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int at = 3; at < argc;) {
        const std::wstring option = argv[at];
        if (option == L"--rounds" && at + 1 < argc) {
            options.rounds = static_cast<int>(std::wcstol(argv[at + 1], nullptr, 10));
            at += 2;
        } else if (option == L"--peers" && at + 2 < argc) {
            options.sevenZip = argv[at + 1];
            options.rhash = argv[at + 2];
            at += 3;
        } else if (option == L"--filecrc" && at + 1 < argc) {
            options.filecrc64 = argv[at + 1];
            at += 2;
        } else if (option == L"--shipped32" && at + 2 < argc) {
            options.filecrc32 = argv[at + 1];
            options.bound32 = argv[at + 2];
            at += 3;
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
        if (argc >= 4 && std::wstring(argv[1]) == L"--folders") {
            if (!ParseOptions(argc - 1, argv + 1, options)) {
                std::fprintf(stderr, "usage: generate_bench --folders <fixture folder> <bench-peer.sh> [OPTIONS]\n");
                return 2;
            }
            return RunFolderParts(argv[2], argv[3], options);
        }
        if (argc >= 4 && std::wstring(argv[1]) == L"--digest") {
            if (!ParseOptions(argc - 1, argv + 1, options)) {
                std::fprintf(stderr, "usage: generate_bench --digest <fixture folder> <bench-peer.sh> [OPTIONS]\n");
                return 2;
            }
            return RunDigestPart(argv[2], argv[3], options);
        }
        if (argc < 3 || !ParseOptions(argc, argv, options)) {
            std::fprintf(stderr, "usage: generate_bench <fixture folder> <bench-peer.sh> [--rounds N] [--peers 7Z RHASH] "
                                 "[--filecrc FILECRC64] [--shipped32 FILECRC32 BOUND32 | --shipped32-left-out REASON] "
                                 "[--cold DROP-SCRIPT | --cold-left-out REASON] "
                                 "[--modules HOST-FOLDER | --modules-left-out REASON]\n");
            return 2;
        }
        return RunBenchmark(argv[1], argv[2], options);
    } catch (const std::exception& error) {
        Line("bench failed: %s", error.what());
        return 1;
    }
}
