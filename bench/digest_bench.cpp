#include "digest_bench.h"

#include "figures.h"
#include "rounds.h"
#include "timed_runs.h"

#include "digest/digest_hasher.h"
#include "framework/exceptions.h"

#include <windows.h>

#include <bcrypt.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

constexpr DWORD kSettleMs = 200;
// One round of a hash on its own hashes the 16 MiB buffer this many times (256 MiB).
constexpr int kHashPasses = 16;
constexpr int kOpensslBlock = 16384;

// Lower-case hex digests by file name.
using DigestTable = std::map<std::string, std::string>;

std::string Hex(const digests::Digest& digest)
{
    return digests::HexText(digest);
}

// The framework's exceptions, which the hasher raises, as the benchmark's.
template <typename Work>
auto Hashing(const char* what, Work work)
{
    try {
        return work();
    } catch (CException* error) {
        error->Delete();
        throw std::runtime_error(std::string("the hasher failed ") + what);
    }
}

// SHA-256 through the system's CNG (bcrypt.dll), which the programs' hasher
// (libgcrypt) is measured against: under Wine, Wine's own.
class CngSha256 {
public:
    CngSha256()
    {
        if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&m_provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
            !BCRYPT_SUCCESS(::BCryptCreateHash(m_provider, &m_hash, nullptr, 0, nullptr, 0, 0)))
            throw std::runtime_error("CNG gave no SHA-256");
    }
    ~CngSha256()
    {
        if (m_hash != nullptr)
            ::BCryptDestroyHash(m_hash);
        if (m_provider != nullptr)
            ::BCryptCloseAlgorithmProvider(m_provider, 0);
    }
    CngSha256(const CngSha256&) = delete;
    CngSha256& operator=(const CngSha256&) = delete;

    void Update(const std::vector<BYTE>& bytes)
    {
        if (!BCRYPT_SUCCESS(::BCryptHashData(m_hash, const_cast<PUCHAR>(bytes.data()), ULONG(bytes.size()), 0)))
            throw std::runtime_error("CNG failed hashing");
    }
    uint8_t Finish()
    {
        UCHAR digest[32];
        if (!BCRYPT_SUCCESS(::BCryptFinishHash(m_hash, digest, sizeof digest, 0)))
            throw std::runtime_error("CNG failed finishing a hash");
        return digest[0];
    }

private:
    BCRYPT_ALG_HANDLE m_provider = nullptr;
    BCRYPT_HASH_HANDLE m_hash = nullptr;
};

// Every file's SHA-256, read whole and hashed in this process.
DigestTable HashFolder(const FixtureFolder& folder, std::vector<BYTE>& buffer)
{
    DigestTable table;
    for (const std::wstring& name : folder.names) {
        const size_t read = ReadWholeFile(folder.path + L"\\" + name, buffer);
        table[Utf8(name)] = Hashing("hashing a fixture", [&] {
            DigestHasher hasher(digests::Algorithm::Sha256);
            hasher.Update(buffer.data(), read);
            return Hex(hasher.Finish());
        });
    }
    return table;
}

// The lines "digest  name" (or "digest *name") that sha256sum, rhash
// --sha256 and filecrc export write, a leading "./" taken off the name.
DigestTable ParseDigestLines(const std::string& text)
{
    DigestTable table;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t blank = line.find(' ');
        if (blank != 64 || line.size() < 67 || (line[65] != ' ' && line[65] != '*'))
            continue;
        std::string name = line.substr(66);
        if (name.compare(0, 2, "./") == 0)
            name.erase(0, 2);
        table[name] = line.substr(0, 64);
    }
    return table;
}

void CheckDigests(const DigestTable& found, const DigestTable& expected, const std::string& who)
{
    for (const auto& [name, digest] : expected) {
        const auto entry = found.find(name);
        if (entry == found.end())
            throw std::runtime_error(who + " did not give " + name + " a SHA-256");
        if (entry->second != digest)
            throw std::runtime_error(who + " gave a wrong SHA-256 for " + name);
    }
}

// The CPU seconds (user and system) this thread has taken so far: under
// Wine from the host's count, in its clock ticks.
double ThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user))
        throw std::runtime_error("GetThreadTimes failed");
    const auto seconds = [](const FILETIME& time) {
        return double(uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// Seconds for SHA-256 through `Hasher` over the buffer, kHashPasses times,
// on this thread: what a worker's hashing can do at most; the CPU seconds
// it took go to `cpu`, which the machine's load does not stretch.
template <typename Hasher>
double TimeHash(Hasher& hasher, const std::vector<BYTE>& buffer, std::vector<double>& cpu)
{
    const double cpuStart = ThreadCpuSeconds();
    const double start = Now();
    for (int pass = 0; pass < kHashPasses; ++pass)
        hasher.Update(buffer);
    volatile uint8_t sink = hasher.Finish();
    (void)sink;
    const double seconds = Now() - start;
    cpu.push_back(ThreadCpuSeconds() - cpuStart);
    return seconds;
}

// The programs' own hasher in the shape TimeHash takes.
struct ProgramSha256 {
    DigestHasher hasher{digests::Algorithm::Sha256};
    void Update(const std::vector<BYTE>& bytes) { hasher.Update(bytes.data(), bytes.size()); }
    uint8_t Finish() { return hasher.Finish().bytes[0]; }
};

// What a CPU second of one core hashes through OpenSSL, from `openssl speed
// sha256`'s line "sha256  NNNN.NNk" (thousands of bytes a second).
double OpensslSpeed(const PeerRunner& peers, const FixtureFolder& folder)
{
    // bench-peer.sh hands the folder's files to the program: to bash -c,
    // which does not look at them.
    const std::wstring command =
        L"exec openssl speed -seconds 3 -bytes " + std::to_wstring(kOpensslBlock) + L" sha256 2>&1";
    const HostRun run = peers.Run(folder.path, L"/bin/bash", {L"-c", command}, 0);
    std::istringstream lines(run.report);
    std::string line;
    while (std::getline(lines, line)) {
        double thousands = 0;
        char unit = 0;
        if (std::sscanf(line.c_str(), "sha256 %lf%c", &thousands, &unit) == 2 && unit == 'k' && thousands > 0)
            return thousands * 1000;
    }
    throw std::runtime_error("openssl speed sha256 gave no figure: " + run.report.substr(0, 400));
}

// The host path of bench-split.sh, beside bench-peer.sh.
std::wstring SplitScript(const std::wstring& wrapper)
{
    return UnixPath(wrapper.substr(0, wrapper.find_last_of(L'\\') + 1) + L"bench-split.sh");
}

} // namespace

DigestTimings TimeDigests(Report& report, const FixtureFolder& large, const PeerRunner& peers,
                          const std::wstring& wrapper, const std::wstring& scratch, const Options& options, int rounds)
{
    if (options.filecrc64.empty())
        throw std::runtime_error("needs the x86_64 filecrc.exe (--filecrc)");
    const uint64_t bytes = large.TotalBytes();
    const unsigned cores = DefaultWorkers();
    std::vector<BYTE> buffer(large.fileSize);
    Line("digest: SHA-256 lists of the large folder (%zu x %.0f MiB), whole processes from start to end, taking turns "
         "over %d rounds after a warm-up round; MB/s of the median round; filecrc's speed over the peer's, median of "
         "the rounds' ratios",
         large.names.size(), MiB(large.fileSize), rounds);
    const DigestTable expected = HashFolder(large, buffer);
    DigestTimings timings;
    timings.hashBytes = uint64_t(kHashPasses) * buffer.size();
    try {
        timings.coreBytesPerSecond = OpensslSpeed(peers, large);
    } catch (const std::exception& error) {
        report.Failed("digest (openssl speed)", error.what());
    }

    const std::wstring list = scratch + L"\\large.sha256";
    // One a core: filecrc's workers, and as many peer processes at once.
    const std::wstring processes = std::to_wstring(cores);
    const std::wstring split = SplitScript(wrapper);
    const auto exportList = [&](const std::wstring& threads, const char* who) {
        ::DeleteFileW(list.c_str());
        const HostRun run = peers.RunWindows(large.path, options.filecrc64,
                                             {L"export", L".", list, L"--threads", threads}, bytes);
        CheckDigests(ParseDigestLines(ReadSmallFile(list)), expected, who);
        ::DeleteFileW(list.c_str());
        return run.seconds;
    };
    const auto peer = [&](const std::wstring& program, const std::vector<std::wstring>& arguments, const char* who) {
        const HostRun run = peers.Run(large.path, program, arguments, bytes);
        CheckDigests(ParseDigestLines(run.report), expected, who);
        return run.seconds;
    };
    std::vector<Measurement> measurements = {
        {"digest (export, 1 worker)", &timings.exportOne, [&] { return exportList(L"1", "filecrc export (1 worker)"); }},
        {"digest (export, all workers)", &timings.exportAll, [&] {
            return exportList(processes, "filecrc export (all workers)");
        }},
        {"digest (verify)", &timings.verify, [&] {
            return peers.RunWindows(large.path, options.filecrc64, {L"verify", L".", L"--quiet"}, bytes).seconds;
        }},
        {"digest (sha256sum)", &timings.sha256sum, [&] { return peer(options.sha256sum, {}, "sha256sum"); }},
        {"digest (sha256sum, one a core)", &timings.sha256sumAll, [&] {
            return peer(L"/bin/bash", {split, processes, L"0", options.sha256sum}, "sha256sum (one a core)");
        }},
        {"digest (rhash)", &timings.rhash, [&] { return peer(options.rhash, {L"--sha256"}, "rhash --sha256"); }},
        {"digest (rhash, one a core)", &timings.rhashAll, [&] {
            return peer(L"/bin/bash", {split, processes, L"1", options.rhash, L"--sha256"}, "rhash --sha256 (one a core)");
        }},
        {"digest (libgcrypt)", &timings.gcrypt, [&] {
            return Hashing("timing SHA-256", [&] {
                ProgramSha256 hasher;
                return TimeHash(hasher, buffer, timings.gcryptCpu);
            });
        }},
        {"digest (cng)", &timings.cng, [&] {
            CngSha256 hasher;
            return TimeHash(hasher, buffer, timings.cngCpu);
        }},
    };
    TakeTurns(report, std::move(measurements), rounds, [] { ::Sleep(kSettleMs); });
    // The CPU seconds of the measured rounds: none after a failure, else
    // without the warm-up round's.
    for (auto [wall, cpu] : {std::pair(&timings.gcrypt, &timings.gcryptCpu), std::pair(&timings.cng, &timings.cngCpu)}) {
        if (wall->empty())
            cpu->clear();
        else
            cpu->erase(cpu->begin());
    }
    return timings;
}

void PrintDigests(Report& report, const FixtureFolder& large, const DigestTimings& timings)
{
    const uint64_t bytes = large.TotalBytes();
    const unsigned cores = DefaultWorkers();
    const auto speed = [bytes](const std::vector<double>& seconds) { return Fixed(MBps(bytes, Median(seconds)), 0); };
    // filecrc's speed over the peer's: the peer's seconds over filecrc's.
    const auto versus = [](const std::vector<double>& peer, const std::vector<double>& ours) {
        const Ratio ratio = RatioOf(peer, ours);
        if (std::isnan(ratio.median))
            return Fixed(ratio.median, 2);
        return Fixed(ratio.median, 2) + " (rounds " + Fixed(ratio.lowest, 2) + " to " + Fixed(ratio.highest, 2) +
               ", best " + Fixed(ratio.best, 2) + ")";
    };
    const double gcryptCpu = MBps(timings.hashBytes, Median(timings.gcryptCpu));
    const double cngCpu = MBps(timings.hashBytes, Median(timings.cngCpu));
    const double core = timings.coreBytesPerSecond > 0 ? timings.coreBytesPerSecond / 1e6 : std::numeric_limits<double>::quiet_NaN();

    Line("digest: export, 1 worker:   %s MB/s  filecrc export . OUT.sha256 --threads 1 (CRC-32 checked beside); "
         "vs sha256sum %s, vs rhash --sha256 %s",
         speed(timings.exportOne).c_str(), versus(timings.sha256sum, timings.exportOne).c_str(),
         versus(timings.rhash, timings.exportOne).c_str());
    Line("digest: export, %u workers:  %s MB/s  vs %u sha256sum at once (each over its share) %s, vs %u rhash --sha256 "
         "at once %s; %u workers over 1: %s",
         cores, speed(timings.exportAll).c_str(), cores, versus(timings.sha256sumAll, timings.exportAll).c_str(), cores,
         versus(timings.rhashAll, timings.exportAll).c_str(), cores,
         versus(timings.exportOne, timings.exportAll).c_str());
    Line("digest: peers: sha256sum %s MB/s, %u at once %s MB/s; rhash --sha256 %s MB/s, %u at once %s MB/s",
         speed(timings.sha256sum).c_str(), cores, speed(timings.sha256sumAll).c_str(), speed(timings.rhash).c_str(),
         cores, speed(timings.rhashAll).c_str());
    Line("digest: for scale, CRC-32: filecrc verify . (%u workers) %s MB/s; the SHA-256 list takes %s times its time",
         cores, speed(timings.verify).c_str(), Fixed(RatioOf(timings.exportAll, timings.verify).median, 2).c_str());
    Line("digest: one core's SHA-256, in a CPU second, over a 16 MiB buffer in this process: libgcrypt (the programs' "
         "hasher) %s MB/s (%s MB/s of the wall clock); the system's CNG (bcrypt.dll; under Wine, Wine's own) %s MB/s; "
         "openssl speed sha256 (%d-byte blocks) %s MB/s; libgcrypt/CNG %s, libgcrypt/openssl %s",
         Fixed(gcryptCpu, 0).c_str(), Fixed(MBps(timings.hashBytes, Median(timings.gcrypt)), 0).c_str(),
         Fixed(cngCpu, 0).c_str(), kOpensslBlock, Fixed(core, 0).c_str(), Fixed(gcryptCpu / cngCpu, 2).c_str(),
         Fixed(gcryptCpu / core, 2).c_str());
    const double allOverOne = RatioOf(timings.exportOne, timings.exportAll).best;
    const double allVsRhash = RatioOf(timings.rhashAll, timings.exportAll).best;
    report.Target(Format("targets (digest: every worker >= 1.80 x one worker, >= 1.00 x one rhash --sha256 a core, "
                         "best rounds): %s",
                         TargetVerdict(allOverOne >= 1.8 && allVsRhash >= 1.0, {allOverOne, allVsRhash})));
    report.Closing(Format("digest: export-vs-sha256sum 1-worker %s all %s export-vs-rhash 1-worker %s all %s "
                          "libgcrypt %s MB/s cng %s MB/s openssl %s MB/s (a CPU second)",
                          Fixed(RatioOf(timings.sha256sum, timings.exportOne).best, 2).c_str(),
                          Fixed(RatioOf(timings.sha256sumAll, timings.exportAll).best, 2).c_str(),
                          Fixed(RatioOf(timings.rhash, timings.exportOne).best, 2).c_str(),
                          Fixed(RatioOf(timings.rhashAll, timings.exportAll).best, 2).c_str(),
                          Fixed(gcryptCpu, 0).c_str(), Fixed(cngCpu, 0).c_str(), Fixed(core, 0).c_str()));
}
