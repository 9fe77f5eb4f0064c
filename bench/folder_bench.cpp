/*
 * Times a folder of equal-sized fixture files under many ways of reading and checksumming it, and
 * prints the seconds as throughputs, files per second and ratios. WarmUp has to run first: it
 * reads the files into the page cache and returns the CRC table that later runs are checked
 * against. TimeFolder then ties timing functions to vectors in Timings and lets TakeTurns run them
 * in rounds, so two vectors can be divided round by round. Several timing functions throw when a
 * read falls short or a checksum differs, which keeps a wrong run from becoming a figure. The
 * print functions measure nothing themselves and work from the filled Timings.
 */
#include "folder_bench.h"

#include "figures.h"
#include "rounds.h"
#include "timed_runs.h"

#include "checksums/checksum_workers.h"
#include "checksums/piece_reader.h"
#include "crc/crc32_clmul.h"
#include "manifest/crc32.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

// Stays outside the unnamed namespace because the header declares it extern. A const at namespace
// scope is otherwise private to its source file, so the include of folder_bench.h is what gives it
// external linkage.
const std::vector<std::wstring> k7zipHashArgs = {L"h", L"-scrcCRC32"};

namespace {

// Milliseconds slept before a measurement. The timing functions here start their clocks
// themselves, so the pause does not count in their seconds.
constexpr DWORD kSettleMs = 200;
const std::vector<std::wstring> kRhashArgs = {L"--crc32"};
// The folder is given as ".", so the run has to have the fixture folder as its working directory.
const std::vector<std::wstring> kGenerateArgs = {L"generate", L".", L"--version", L"bench", L"--type", L"zip"};

} // namespace

// `workers` as Generate takes them: 0 is the dialog's way.
double TimeGeneration(const FixtureFolder& folder, const CrcTable& expected, unsigned workers)
{
    // The clock covers Generate alone. Reading the manifest back and comparing it come after it
    // stops, so the check adds nothing to the figure.
    const double start = Now();
    Generate(folder.path, workers);
    const double seconds = Now() - start;
    CheckChecksums(ReadManifestEntries(folder.path + L"\\filecrc.txt"), expected, "the manifest");
    return seconds;
}

namespace {

// One thread reads the files one after the other into the same buffer, so no new buffer per file
// is paid for here. The byte count is compared with the fixture's size, since a truncated file
// would otherwise look like a fast read.
double TimeReading(const FixtureFolder& folder, std::vector<BYTE>& buffer)
{
    const double start = Now();
    for (const std::wstring& name : folder.names) {
        if (ReadWholeFile(folder.path + L"\\" + name, buffer) != folder.fileSize)
            throw std::runtime_error("short read of " + Utf8(name));
    }
    return Now() - start;
}

// The folder's files through the console tool's workers (every core), as
// generate hands them over but without the listing and the manifest: read
// alone (`readOnly`: the same pieces, handles and overlapped reads, no CRC)
// or read and checksummed. The stages between the limit and gen.
double TimeWorkers(const FixtureFolder& folder, const CrcTable& expected, bool readOnly)
{
    // Starts before the job list and the workers exist, so building the paths and starting the
    // workers count as part of the stage. The return value is computed before `workers` is
    // destroyed, so its teardown does not count.
    const double start = Now();
    std::vector<ChecksumJob> jobs;
    for (const std::wstring& name : folder.names) {
        // The reference is good only until the next emplace_back, which may move the jobs. It is
        // filled and dropped within one turn of the loop.
        ChecksumJob& job = jobs.emplace_back();
        job.path = FilePath((folder.path + L"\\" + name).c_str());
        job.readOnly = readOnly;
    }
    ChecksumWorkers workers(DefaultWorkers());
    workers.Start(std::move(jobs));
    ProgressFeed progress;
    for (const std::wstring& name : folder.names) {
        // Results are paired with names by position. This holds only while TakeNext hands them out
        // in the order of the jobs, whichever worker finishes first.
        const ChecksumResult result = workers.TakeNext(progress);
        // With `readOnly` the CRC is not looked at, as none was asked for; the outcome still has
        // to be Read. A name missing from `expected` throws from at().
        if (result.outcome != ChecksumResult::Outcome::Read || (!readOnly && result.crc != expected.at(name)))
            throw std::runtime_error("the workers' reading of " + Utf8(name) + " failed or differs");
    }
    return Now() - start;
}

// Each file mapped into memory and its CRC taken there: the bound without
// the copy that a read makes.
double TimeMappedCrc(const FixtureFolder& folder, const CrcTable& expected)
{
    // Opening, mapping and unmapping are inside the timed span, as opening is for the plain read,
    // so the two can be compared.
    const double start = Now();
    for (const std::wstring& name : folder.names) {
        const ScopedHandle file(::CreateFileW((folder.path + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // The two zeros take the mapping's size from the file. An empty file cannot be mapped this
        // way, and neither can one that failed to open, so both end at the null view below and
        // throw.
        const ScopedHandle mapping(::CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        const void* view = mapping.Get() ? ::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (!view)
            throw std::runtime_error("cannot map " + Utf8(name));
        // The pages are first touched here, so the cost of faulting them in falls into this call.
        // The length is the fixture's size, which must fit in 32 bits. The view is released before
        // the comparison, so a mismatch can throw without leaving it mapped.
        const uint32_t crc = CalcCrc32(view, static_cast<uint32_t>(folder.fileSize));
        ::UnmapViewOfFile(view);
        if (crc != expected.at(name))
            throw std::runtime_error("the mapped CRC of " + Utf8(name) + " differs");
    }
    return Now() - start;
}

} // namespace

// The seconds are those the runner reports for the program itself. Parsing the report and
// comparing it happen afterwards and are not in them.
double TimePeer(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments, const CrcTable& expected, const char* who)
{
    const HostRun run = peers.Run(folder.path, program, arguments, folder.TotalBytes());
    CheckChecksums(ParseHexReport(run.report, expected), expected, who);
    return run.seconds;
}

// A filecrc.exe generate over the folder, from its start to its end.
double TimeConsoleGeneration(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& filecrc,
                             const CrcTable& expected, const char* who)
{
    // The in-process generations write the same filecrc.txt. The old one is removed first, so a
    // run that writes nothing cannot pass the check with a manifest left from an earlier turn. A
    // file that is already gone is no error, so the result is not looked at.
    const std::wstring manifest = folder.path + L"\\filecrc.txt";
    ::DeleteFileW(manifest.c_str());
    const HostRun run = peers.RunWindows(folder.path, filecrc, kGenerateArgs, folder.TotalBytes());
    CheckChecksums(ReadManifestEntries(manifest), expected, who);
    return run.seconds;
}

namespace {

// Returns the seconds of the whole process and, as a second result, appends the read and CRC
// seconds that the program prints about itself to `splits`.
double TimeBound32(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& bound,
                   const CrcTable& expected, std::vector<BoundSplit>& splits)
{
    const HostRun run = peers.RunWindows(folder.path, bound, {}, folder.TotalBytes());
    CheckChecksums(ParseHexReport(run.report, expected), expected, "the 32-bit bound");
    BoundSplit split;
    // The search runs from the end, so the last mention of the label is parsed. A report ending in
    // "read-seconds 0.25 crc-seconds 0.05" gives split.read 0.25 and split.crc 0.05.
    const size_t last = run.report.rfind("read-seconds");
    // The test for npos has to come first: it keeps the offset from being added to the pointer
    // when the label is absent. Anything but two converted numbers is refused, so a half-filled
    // split is not stored.
    if (last == std::string::npos ||
        std::sscanf(run.report.c_str() + last, "read-seconds %lf crc-seconds %lf", &split.read, &split.crc) != 2)
        throw std::runtime_error("the 32-bit bound did not report its read and CRC times");
    // Reached only when the checksums and both times were good. It runs in the warm-up round too,
    // which TimeFolder makes up for afterwards.
    splits.push_back(split);
    return run.seconds;
}

} // namespace

// The table is the reference for the later checks, so the files must not change after this call.
// The CRC covers the bytes that were read, not an assumed size; an empty folder gives an empty
// table.
CrcTable WarmUp(const FixtureFolder& folder, std::vector<BYTE>& buffer)
{
    CrcTable expected;
    for (const std::wstring& name : folder.names) {
        const size_t read = ReadWholeFile(folder.path + L"\\" + name, buffer);
        expected[name] = CalcCrc32(buffer.data(), static_cast<uint32_t>(read));
    }
    return expected;
}

namespace {

// Seconds for the CRC-32 on `path` over the first `length` bytes of
// `buffer`, `passes` times.
double TimeCrc(Crc32Path path, const std::vector<BYTE>& buffer, size_t length, int passes)
{
    // Volatile, so the compiler has to carry out each addition and cannot drop the CRC calls as
    // unused. The sum may wrap around; its value is not looked at.
    volatile uint32_t sink = 0;
    const double start = Now();
    // `length` must not exceed the buffer's size. Each pass starts again from CRC 0 over the same
    // bytes, so the work is the same in each.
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
    // An exception leaving a thread's function would end the process, so a mismatch is noted in
    // this flag and thrown by the caller once the threads are joined. It is atomic because several
    // threads may set it at once.
    std::atomic<bool> wrong{false};
    std::vector<std::thread> cores;
    const double start = Now();
    // One thread per buffer. `core` is captured by value because the loop goes on changing it
    // while earlier threads already run; the rest is shared by reference and outlives the threads
    // through the joins below.
    for (size_t core = 0; core < buffers.size(); ++core)
        cores.emplace_back([&, core] {
            // Steps by the number of threads, so no file is taken twice and none is left out. With
            // 4 buffers and 64 files, thread 1 takes files 1, 5, 9 and so on to 61, 16 in all. A
            // thread whose number is past the last file does nothing.
            for (size_t at = core; at < folder.names.size(); at += buffers.size()) {
                const std::wstring& name = folder.names[at];
                const size_t read = ReadWholeFile(folder.path + L"\\" + name, buffers[core]);
                // Takes the CRC of the bytes actually read, so a short read shows up as a
                // differing checksum too.
                if (Crc32Update(0, buffers[core].data(), read) != expected.at(name))
                    wrong = true;
            }
        });
    // The clock stops after the last join, so the slowest core sets the time. The joins must also
    // come before the throw: destroying a thread that is still joinable ends the process.
    for (std::thread& core : cores)
        core.join();
    const double seconds = Now() - start;
    if (wrong)
        throw std::runtime_error("a CRC-32 of the measured limit differs");
    return seconds;
}

// The rounds of the CRC over the 16 MiB buffer on the path the workers take.
const std::vector<double>& FastestCrcTimes(const Timings& timings)
{
    // The result refers into `timings`, which has to outlive it. The Zlib case leaves the switch
    // to the common return, so a path value without a case would get the zlib times as well.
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

} // namespace

Timings TimeFolder(Report& report, const char* folderName, const FixtureFolder& folder, const CrcTable& expected,
                   const PeerRunner& peers, std::vector<BYTE>& buffer, bool withCrc, const Options& options, int rounds)
{
    // Builds the name under which a measurement is known, such as "gen (large)", so the two
    // folders' failures can be told apart.
    const auto name = [folderName](const char* what) { return std::string(what) + " (" + folderName + ")"; };
    // Makes the CRC cover as many bytes as the folder holds, so its seconds can be added to those
    // of a read. 64 files of 16 MiB over a 16 MiB buffer give 64 passes. The division drops a
    // remainder, so the amounts agree only when the folder is a whole multiple of the buffer,
    // which must not be empty.
    const int crcPasses = static_cast<int>(folder.TotalBytes() / buffer.size());
    const int piecePasses = static_cast<int>(folder.TotalBytes() / kChecksumPiece);
    const bool pclmul = Crc32PathAvailable(Crc32Path::Pclmul);
    const bool vpclmul = Crc32PathAvailable(Crc32Path::Vpclmul);
    // Allocated and zeroed before the rounds, so the limit does not pay for fresh memory. The
    // number of buffers is also the number of threads that TimeLimit starts.
    std::vector<std::vector<BYTE>> coreBuffers(DefaultWorkers(), std::vector<BYTE>(buffer.size()));
    Timings timings;
    // The entries hold pointers into `timings` and lambdas that refer to locals of this function,
    // so they must be used up before it returns, as TakeTurns does below.
    std::vector<Measurement> measurements = {
        {name("gen"), &timings.gen, [&] { return TimeGeneration(folder, expected, DefaultWorkers()); }},
        {name("verify"), &timings.verify, [&] { return TimeMatchingVerification(folder.path, folder.names.size(), DefaultWorkers()); }},
        {name("inturn"), &timings.inTurn, [&] { return TimeGeneration(folder, expected, 0); }},
        {name("read"), &timings.read, [&] { return TimeReading(folder, buffer); }},
        {name("workers read"), &timings.workersRead, [&] { return TimeWorkers(folder, expected, true); }},
        {name("workers crc"), &timings.workersCrc, [&] { return TimeWorkers(folder, expected, false); }},
        {name("crc zlib"), &timings.crc, [&] { return withCrc ? TimeCrc(Crc32Path::Zlib, buffer, buffer.size(), crcPasses) : 0.0; }},
        {name("crc pclmul"), &timings.crcPclmul, [&] {
            // The availability test keeps the instructions from running on a processor that lacks
            // them. A path left out gives 0.0 seconds, not a missing round, so the print functions
            // must ask for availability again before showing its figures.
            return withCrc && pclmul ? TimeCrc(Crc32Path::Pclmul, buffer, buffer.size(), crcPasses) : 0.0;
        }},
        // A worker's piece, over and over: in the core's cache, as a piece
        // just read is when its CRC is taken.
        {name("crc zlib piece"), &timings.crcPiece, [&] { return withCrc ? TimeCrc(Crc32Path::Zlib, buffer, kChecksumPiece, piecePasses) : 0.0; }},
        {name("crc pclmul piece"), &timings.crcPiecePclmul, [&] {
            return withCrc && pclmul ? TimeCrc(Crc32Path::Pclmul, buffer, kChecksumPiece, piecePasses) : 0.0;
        }},
        {name("crc vpclmul"), &timings.crcVpclmul, [&] {
            return withCrc && vpclmul ? TimeCrc(Crc32Path::Vpclmul, buffer, buffer.size(), crcPasses) : 0.0;
        }},
        {name("crc vpclmul piece"), &timings.crcPieceVpclmul, [&] {
            return withCrc && vpclmul ? TimeCrc(Crc32Path::Vpclmul, buffer, kChecksumPiece, piecePasses) : 0.0;
        }},
        {name("limit"), &timings.limit, [&] { return TimeLimit(folder, expected, coreBuffers); }},
        {name("mapped"), &timings.mapped, [&] { return withCrc ? TimeMappedCrc(folder, expected) : 0.0; }},
        {name("7z"), &timings.sevenZip, [&] { return TimePeer(peers, folder, options.sevenZip, k7zipHashArgs, expected, "7-Zip"); }},
        {name("rhash"), &timings.rhash, [&] { return TimePeer(peers, folder, options.rhash, kRhashArgs, expected, "RHash"); }},
    };
    // These join the same list, so they run in the same rounds as 7-Zip and the in-process
    // generation and can be set against them round by round. Without the shipped build their
    // vectors stay empty.
    if (options.Shipped32()) {
        measurements.push_back({name("gen32"), &timings.gen32, [&] {
            return TimeConsoleGeneration(peers, folder, options.filecrc32, expected, "the 32-bit filecrc.exe");
        }});
        measurements.push_back({name("bound32"), &timings.bound32, [&] {
            return TimeBound32(peers, folder, options.bound32, expected, timings.bound32Splits);
        }});
        measurements.push_back({name("gen64"), &timings.gen64, [&] {
            return TimeConsoleGeneration(peers, folder, options.filecrc64, expected, "the x86_64 filecrc.exe");
        }});
    }
    // Before each: what the last measurement left running winds down.
    TakeTurns(report, std::move(measurements), rounds, [] { ::Sleep(kSettleMs); });
    // TimeBound32 appends a split on each successful run, the unmeasured first round included.
    // With 25 measured rounds there are 26 splits, and dropping the first leaves the ones that
    // belong to the times in bound32.
    if (!timings.bound32Splits.empty()) // the warm-up round's
        timings.bound32Splits.erase(timings.bound32Splits.begin());
    return timings;
}


namespace {

// The workers' stages: reading alone, reading and checksumming, and all of
// generate, in `unit` (of `amount`, bytes as MB or files), each over the one
// before it.
void PrintWorkerStages(const Timings& timings, uint64_t amount, const char* unit, unsigned cores)
{
    // Bytes are divided by a million to give MB, while a count of files stays as it is.
    // 1,073,741,824 bytes read in 0.5 seconds come out as about 2147 MB/s. Any unit other than
    // exactly "MB/s" counts as files.
    const double scale = std::string(unit) == "MB/s" ? 1e6 : 1;
    const auto rate = [&](const std::vector<double>& seconds) { return Fixed(amount / scale / Median(seconds), 0, 6); };
    // The speed of the stage timed `x` over that of the one timed `y`.
    const auto over = [](const std::vector<double>& x, const std::vector<double>& y) {
        // The arguments change places because these are times and the result is a speed ratio. If
        // `x` took 0.5 s and `y` 1.0 s, y over x is 2.00: `x` ran twice as fast.
        return Fixed(RatioOf(y, x).median, 2);
    };
    // The limit includes the CRC and this stage does not, so its ratio over the limit may well be
    // above 1.
    Line("stages: %s %s  the workers (%u) reading alone, the same handles, pieces and overlapped reads, no CRC; "
         "over read %s, over limit %s",
         rate(timings.workersRead).c_str(), unit, cores, over(timings.workersRead, timings.read).c_str(),
         over(timings.workersRead, timings.limit).c_str());
    Line("stages: %s %s  the workers reading and checksumming; over reading alone %s; gen over this %s",
         rate(timings.workersCrc).c_str(), unit, over(timings.workersCrc, timings.workersRead).c_str(),
         over(timings.gen, timings.workersCrc).c_str());
}

} // namespace

void PrintLargeFolder(Report& report, const FixtureFolder& large, const Timings& big, const Options& options)
{
    const uint64_t bytes = large.TotalBytes();
    const bool pclmul = Crc32PathAvailable(Crc32Path::Pclmul);
    const bool vpclmul = Crc32PathAvailable(Crc32Path::Vpclmul);
    const double read = MBps(bytes, Median(big.read));
    // The bound has to use the path that the workers take. With the zlib times it would be too low
    // wherever a faster path exists, and gen would look better than it is.
    const std::vector<double>& fastestCrc = FastestCrcTimes(big);
    const double crcFastest = MBps(bytes, Median(fastestCrc));
    // In each round the bound's time for the folder is the read's and the
    // fastest CRC's together; a ratio of throughputs is the inverse ratio of times.
    std::vector<double> boundTimes;
    // Stops at the shorter list, so if either measurement failed and left no rounds, the sum is
    // empty too. A round with 0.25 s of reading and 0.05 s of CRC gives 0.30 s.
    for (size_t round = 0; round < big.read.size() && round < fastestCrc.size(); ++round)
        boundTimes.push_back(big.read[round] + fastestCrc[round]);
    // Here and below the other side's times come first and the measured side's second, which makes
    // the result a speed ratio. A bound of 0.30 s against a gen of 0.05 s is 6.00.
    const Ratio toBound = RatioOf(boundTimes, big.gen);
    const Ratio vs7zip = RatioOf(big.sevenZip, big.gen);
    const Ratio verifyToGen = RatioOf(big.gen, big.verify);
    const Ratio vsRhash = RatioOf(big.rhash, big.gen);
    // The limit: the serial bound run on every core the run may use at once,
    // in each round (measured); beside it, the bound times the cores.
    const unsigned cores = DefaultWorkers();
    const double limit = MBps(bytes, Median(big.limit));
    const double limitBest = MBps(bytes, Best(big.limit));
    // The times per megabyte add up, not the speeds. Reading at 4000 MB/s and a CRC at 12000 MB/s
    // take 1/4000 + 1/12000 = 1/3000, so one core manages 3000 MB/s and 8 cores would manage
    // 24000.
    const double multiplied = cores / (1 / read + 1 / crcFastest);
    const Ratio pclmulToZlib = RatioOf(big.crc, big.crcPclmul);
    const Ratio piecePclmulToZlib = RatioOf(big.crcPiece, big.crcPiecePclmul);
    // Without the path these times are the 0.0 seconds of a skipped measurement and the ratio
    // means nothing. The tests of `pclmul` and `vpclmul` below keep such ratios out of the output.
    const Ratio vpclmulToZlib = RatioOf(big.crc, big.crcVpclmul);
    const Ratio pieceVpclmulToZlib = RatioOf(big.crcPiece, big.crcPieceVpclmul);
    const Ratio pieceVpclmulToPclmul = RatioOf(big.crcPiecePclmul, big.crcPieceVpclmul);
    const Ratio genToLimit = RatioOf(big.limit, big.gen);
    const Ratio verifyToLimit = RatioOf(big.limit, big.verify);
    const Ratio verifyVs7zip = RatioOf(big.sevenZip, big.verify);
    const Ratio inTurnVs7zip = RatioOf(big.sevenZip, big.inTurn);
    const double mapped = MBps(bytes, Median(big.mapped));

    Line("gen:    %s MB/s  GenerateCrcFile as filecrc generate runs it (%u workers) over the large folder; "
         "gen/limit %s (rounds %s to %s), best %s",
         Fixed(MBps(bytes, Median(big.gen)), 0, 6).c_str(), cores, Fixed(genToLimit.median, 2).c_str(),
         Fixed(genToLimit.lowest, 2).c_str(), Fixed(genToLimit.highest, 2).c_str(), Fixed(genToLimit.best, 2).c_str());
    // The verdict on this line goes by the median of verify/gen, unlike the targets at the end,
    // which go by the best rounds.
    Line("verify: %s MB/s  ReadManifestFile and VerifyFolder as filecrc verify runs them; verify/gen %s "
         "(rounds %s to %s; target >= 0.95: %s); verify/limit %s, best %s; verify/7z %s, best %s",
         Fixed(MBps(bytes, Median(big.verify)), 0, 6).c_str(), Fixed(verifyToGen.median, 2).c_str(),
         Fixed(verifyToGen.lowest, 2).c_str(), Fixed(verifyToGen.highest, 2).c_str(),
         TargetVerdict(verifyToGen.median >= 0.95, {verifyToGen.median}), Fixed(verifyToLimit.median, 2).c_str(),
         Fixed(verifyToLimit.best, 2).c_str(), Fixed(verifyVs7zip.median, 2).c_str(), Fixed(verifyVs7zip.best, 2).c_str());
    Line("inturn: %s MB/s  GenerateCrcFile the dialog's way, each file read whole in turn; inturn/7z %s",
         Fixed(MBps(bytes, Median(big.inTurn)), 0, 6).c_str(), Fixed(inTurnVs7zip.median, 2).c_str());
    Line("read:   %s MB/s  whole-file reads into one reused buffer", Fixed(read, 0, 6).c_str());
    PrintWorkerStages(big, bytes, "MB/s", cores);
    Line("crc:    %s MB/s  zlib crc32 over a 16 MiB buffer in memory, one core",
         Fixed(MBps(bytes, Median(big.crc)), 0, 6).c_str());
    Line("crc:    %s MB/s  zlib crc32 over a worker's %u KiB piece, again and again (in the core's cache), one core",
         Fixed(MBps(bytes, Median(big.crcPiece)), 0, 6).c_str(), kChecksumPiece / 1024);
    if (pclmul) {
        Line("crc:    %s MB/s  pclmul: folding with PCLMULQDQ over the 16 MiB buffer, one core; pclmul/zlib %s "
             "(rounds %s to %s), best %s",
             Fixed(MBps(bytes, Median(big.crcPclmul)), 0, 6).c_str(), Fixed(pclmulToZlib.median, 2).c_str(),
             Fixed(pclmulToZlib.lowest, 2).c_str(), Fixed(pclmulToZlib.highest, 2).c_str(),
             Fixed(pclmulToZlib.best, 2).c_str());
        Line("crc:    %s MB/s  pclmul over the worker's piece, one core; pclmul/zlib %s (rounds %s to %s), best %s",
             Fixed(MBps(bytes, Median(big.crcPiecePclmul)), 0, 6).c_str(), Fixed(piecePclmulToZlib.median, 2).c_str(),
             Fixed(piecePclmulToZlib.lowest, 2).c_str(), Fixed(piecePclmulToZlib.highest, 2).c_str(),
             Fixed(piecePclmulToZlib.best, 2).c_str());
    } else
        Line("crc:    pclmul: left out: this processor has no PCLMULQDQ");
    // The line is printed in either case, so the output says why the figures are absent.
    if (vpclmul) {
        Line("crc:    %s MB/s  vpclmul: folding with VPCLMULQDQ on 512-bit registers over the 16 MiB buffer, one "
             "core; vpclmul/zlib %s (rounds %s to %s), best %s",
             Fixed(MBps(bytes, Median(big.crcVpclmul)), 0, 6).c_str(), Fixed(vpclmulToZlib.median, 2).c_str(),
             Fixed(vpclmulToZlib.lowest, 2).c_str(), Fixed(vpclmulToZlib.highest, 2).c_str(),
             Fixed(vpclmulToZlib.best, 2).c_str());
        Line("crc:    %s MB/s  vpclmul over the worker's piece, one core; vpclmul/zlib %s (rounds %s to %s), best %s; "
             "vpclmul/pclmul %s, best %s",
             Fixed(MBps(bytes, Median(big.crcPieceVpclmul)), 0, 6).c_str(), Fixed(pieceVpclmulToZlib.median, 2).c_str(),
             Fixed(pieceVpclmulToZlib.lowest, 2).c_str(), Fixed(pieceVpclmulToZlib.highest, 2).c_str(),
             Fixed(pieceVpclmulToZlib.best, 2).c_str(), Fixed(pieceVpclmulToPclmul.median, 2).c_str(),
             Fixed(pieceVpclmulToPclmul.best, 2).c_str());
    } else
        Line("crc:    vpclmul: left out: this processor (or its system) has no VPCLMULQDQ on 512-bit registers");
    Line("crc:    the workers take %s", Crc32PathName(FastestCrc32Path()));
    Line("mapped: %s MB/s  zlib crc32 over each file mapped into memory (no copy)", Fixed(mapped, 0, 6).c_str());
    // The speed comes from the two medians, whereas gen/bound comes from the sums of single
    // rounds. Dividing the printed speeds therefore need not give the printed ratio exactly.
    Line("bound:  %s MB/s  1 / (1/read + 1/crc), one core, the fastest CRC; gen/bound %s (rounds %s to %s), best %s",
         Fixed(1 / (1 / read + 1 / crcFastest), 0, 6).c_str(), Fixed(toBound.median, 2).c_str(),
         Fixed(toBound.lowest, 2).c_str(), Fixed(toBound.highest, 2).c_str(), Fixed(toBound.best, 2).c_str());
    // A measured/multiplied value below 1 shows what the cores lose by running at once. The mapped
    // figure is one core's speed times the cores, not a measurement on all of them.
    Line("limit:  %s MB/s  measured: the bound run on all %u cores at once, each reading and checksumming its own "
         "files (best round %s MB/s); the bound times the cores: %s MB/s (measured/multiplied %s); mapped instead of "
         "read: %s MB/s",
         Fixed(limit, 0, 6).c_str(), cores, Fixed(limitBest, 0).c_str(), Fixed(multiplied, 0).c_str(),
         Fixed(limit / multiplied, 2).c_str(), Fixed(mapped * cores, 0).c_str());
    // A failed measurement has no rounds, and its line is then dropped. The same test guards the
    // other programs' lines below.
    if (!big.sevenZip.empty())
        Line("7z:     %s MB/s  7z h -scrcCRC32; gen/7z %s (rounds %s to %s), best %s",
             Fixed(MBps(bytes, Median(big.sevenZip)), 0, 6).c_str(), Fixed(vs7zip.median, 2).c_str(),
             Fixed(vs7zip.lowest, 2).c_str(), Fixed(vs7zip.highest, 2).c_str(), Fixed(vs7zip.best, 2).c_str());
    if (!big.rhash.empty())
        Line("rhash:  %s MB/s  rhash --crc32; gen/rhash %s (rounds %s to %s)",
             Fixed(MBps(bytes, Median(big.rhash)), 0, 6).c_str(), Fixed(vsRhash.median, 2).c_str(),
             Fixed(vsRhash.lowest, 2).c_str(), Fixed(vsRhash.highest, 2).c_str());

    // The closing lines take the best rounds: their ratios move least from
    // run to run on a shared machine.
    report.Target(Format("targets (gen and verify: to-limit >= 0.80 of the measured limit, vs-7zip >= 3.00, best "
                         "rounds): %s",
                         TargetVerdict(genToLimit.best >= 0.80 && verifyToLimit.best >= 0.80 && vs7zip.best >= 3.0 &&
                                     verifyVs7zip.best >= 3.0,
                                 {genToLimit.best, verifyToLimit.best, vs7zip.best, verifyVs7zip.best})));
    // The verdict rests on the worker's piece; the ratio over the 16 MiB buffer is reported in a
    // closing line but does not count here.
    report.Target(Format("targets (crc: pclmul >= 4.00 x zlib on one core over the worker's piece, best rounds): %s",
                         pclmul ? TargetVerdict(piecePclmulToZlib.best >= 4.0, {piecePclmulToZlib.best}) : "left out"));
    // Gives the limit of its best round, not the median printed above, to go with the best-round
    // ratios beside it.
    report.Closing(Format("limit: %s MB/s gen-to-limit: %s verify-to-limit: %s vs-7zip: %s verify-vs-7zip: %s",
                          Fixed(limitBest, 0).c_str(), Fixed(genToLimit.best, 2).c_str(),
                          Fixed(verifyToLimit.best, 2).c_str(), Fixed(vs7zip.best, 2).c_str(),
                          Fixed(verifyVs7zip.best, 2).c_str()));
    if (pclmul)
        report.Closing(Format("crc: pclmul-to-zlib piece %s buffer %s", Fixed(piecePclmulToZlib.best, 2).c_str(),
                              Fixed(pclmulToZlib.best, 2).c_str()));
    if (vpclmul)
        report.Closing(Format("crc: vpclmul-to-zlib piece %s buffer %s", Fixed(pieceVpclmulToZlib.best, 2).c_str(),
                              Fixed(vpclmulToZlib.best, 2).c_str()));
    // The rest needs the times of the shipped build, so the reason for leaving it out goes into
    // the closing lines and the function ends here.
    if (!options.Shipped32()) {
        report.Closing("shipped32: left out: " + options.shipped32LeftOut);
        return;
    }

    // Both sides are whole 32-bit processes timed from start to end, so the cost of starting a
    // process is in both and does not distort the ratio.
    const Ratio gen32ToBound = RatioOf(big.bound32, big.gen32);
    const Ratio gen32VsX64 = RatioOf(big.gen64, big.gen32);
    if (!big.gen32.empty())
        Line("gen32:  %s MB/s  the shipped 32-bit filecrc.exe generate over the large folder, start to end; "
             "gen32/bound32 %s (rounds %s to %s), best %s",
             Fixed(MBps(bytes, Median(big.gen32)), 0, 6).c_str(), Fixed(gen32ToBound.median, 2).c_str(),
             Fixed(gen32ToBound.lowest, 2).c_str(), Fixed(gen32ToBound.highest, 2).c_str(),
             Fixed(gen32ToBound.best, 2).c_str());
    // The splits are taken apart into two lists because Median works on one list of seconds.
    std::vector<double> reads;
    std::vector<double> crcs;
    for (const BoundSplit& split : big.bound32Splits) {
        reads.push_back(split.read);
        crcs.push_back(split.crc);
    }
    // The crc32/crc64 figure is again times turned round: this program's fastest CRC seconds over
    // the bound's. 0.05 s here against 0.10 s in the bound gives 0.50, half the speed. The CRC
    // times cover the folder's number of bytes on both sides.
    if (!big.bound32.empty())
        Line("bound32: %s MB/s  a 32-bit program of the same toolchain and zlib reading each file whole into one "
             "buffer and taking the workers' CRC-32 (%s), start to end; inside it read %s MB/s, crc %s MB/s "
             "(crc32/crc64 %s)",
             Fixed(MBps(bytes, Median(big.bound32)), 0, 5).c_str(), Crc32PathName(FastestCrc32Path()),
             Fixed(MBps(bytes, Median(reads)), 0).c_str(), Fixed(MBps(bytes, Median(crcs)), 0).c_str(),
             Fixed(Median(fastestCrc) / Median(crcs), 2).c_str());
    if (!big.gen64.empty())
        Line("gen64:  %s MB/s  the x86_64 filecrc.exe generate, start to end; gen32/gen64 %s (rounds %s to %s), best %s",
             Fixed(MBps(bytes, Median(big.gen64)), 0, 6).c_str(), Fixed(gen32VsX64.median, 2).c_str(),
             Fixed(gen32VsX64.lowest, 2).c_str(), Fixed(gen32VsX64.highest, 2).c_str(),
             Fixed(gen32VsX64.best, 2).c_str());
    report.Target(Format("targets (shipped32: ratio-to-bound >= 0.85, vs-x64 >= 0.80, best rounds): %s",
                         TargetVerdict(gen32ToBound.best >= 0.85 && gen32VsX64.best >= 0.80,
                                 {gen32ToBound.best, gen32VsX64.best})));
    report.Closing(Format("shipped32: ratio-to-bound %s vs-x64 %s", Fixed(gen32ToBound.best, 2).c_str(),
                          Fixed(gen32VsX64.best, 2).c_str()));
    // Whole processes, each from its start to its end: the console tool (both
    // builds) against 7z h.
    const double x64Vs7zip = RatioOf(big.sevenZip, big.gen64).best;
    const double shipped32Vs7zip = RatioOf(big.sevenZip, big.gen32).best;
    // Both builds have to reach the target: 3.20 for one and 2.90 for the other would miss it.
    // Whole processes are compared, so the in-process gen times are not used.
    report.Target(Format("targets (whole process: filecrc generate vs 7z h >= 3.00, best rounds): %s",
                         TargetVerdict(x64Vs7zip >= 3.0 && shipped32Vs7zip >= 3.0, {x64Vs7zip, shipped32Vs7zip})));
    report.Closing(Format("whole-process: x64 vs-7zip %s shipped32 vs-7zip %s", Fixed(x64Vs7zip, 2).c_str(),
                          Fixed(shipped32Vs7zip, 2).c_str()));
}

// Uses none of the CRC-path or mapped times, which are 0.0 for a folder measured without
// `withCrc`. The times PrintWorkerStages needs, the limit among them, are measured for either
// folder.
void PrintSmallFolder(const FixtureFolder& small, const Timings& many, const Options& options)
{
    // A double, so that dividing by seconds gives a rate: 5000 files in 0.25 s are 20000 files/s.
    const double files = double(small.names.size());
    PrintWorkerStages(many, small.names.size(), "files/s", DefaultWorkers());
    // Sets a generation on the default number of workers against a plain read on a single thread.
    // With many small files, much of the time goes into opening them, so the ratio shows what the
    // generation adds to or saves on that.
    const Ratio genToRead = RatioOf(many.read, many.gen);
    Line("small:  gen/read %s (rounds %s to %s), best %s; target >= 0.85: %s", Fixed(genToRead.median, 2).c_str(),
         Fixed(genToRead.lowest, 2).c_str(), Fixed(genToRead.highest, 2).c_str(), Fixed(genToRead.best, 2).c_str(),
         TargetVerdict(genToRead.median >= 0.85, {genToRead.median}));
    Line("small:  gen %s files/s, read %s files/s, 7z %s files/s (gen/7z %s), rhash %s files/s (gen/rhash %s)",
         Fixed(files / Median(many.gen), 0).c_str(), Fixed(files / Median(many.read), 0).c_str(),
         Fixed(files / Median(many.sevenZip), 0).c_str(), Fixed(RatioOf(many.sevenZip, many.gen).median, 2).c_str(),
         Fixed(files / Median(many.rhash), 0).c_str(), Fixed(RatioOf(many.rhash, many.gen).median, 2).c_str());
    Line("small:  verify %s files/s (verify/gen %s)", Fixed(files / Median(many.verify), 0).c_str(),
         Fixed(RatioOf(many.gen, many.verify).median, 2).c_str());
    // Tested here because the three vectors have no rounds when the shipped build is left out.
    if (options.Shipped32())
        Line("small32: gen32 %s files/s, bound32 %s files/s (gen32/bound32 %s), gen64 %s files/s (gen32/gen64 %s)",
             Fixed(files / Median(many.gen32), 0).c_str(), Fixed(files / Median(many.bound32), 0).c_str(),
             Fixed(RatioOf(many.bound32, many.gen32).median, 2).c_str(), Fixed(files / Median(many.gen64), 0).c_str(),
             Fixed(RatioOf(many.gen64, many.gen32).median, 2).c_str());
}
