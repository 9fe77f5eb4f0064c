// The checksum workers: results handed back in the jobs' order whatever the
// caller's progress report does, a file never opened by two jobs at once,
// and digests taken in each file's order beside its CRC-32 whatever the
// count of workers.
#include "framework/exceptions.h"
#include "checksums/checksum_workers.h"
#include "digest/digest_hasher.h"
#include "release/release_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until `flag` is set or `limit` has passed; returns the flag.
bool WaitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!flag && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

ChecksumJob TaskJob(std::function<uint32_t()> body, std::wstring key = {})
{
    ChecksumJob job;
    job.key = std::move(key);
    job.task = [body](const std::function<void(uint64_t)>&) { return body(); };
    return job;
}

[[noreturn]] void RaiseNamed(const wchar_t* name)
{
    AfxThrowFileException(CFileException::genericException, 5, name);
}

std::wstring FailureName(const ChecksumResult& result)
{
    auto* error = dynamic_cast<CFileException*>(result.failure.get());
    return error ? error->m_strFileName.Str() : L"(no file failure)";
}

} // namespace

TEST(ChecksumWorkers, AProgressReportThatRaisesIsKeptApartFromTheResultItWasWaitingFor)
{
    std::atomic<bool> reported{false};
    std::vector<ChecksumJob> jobs;
    // The first job ends only once the caller has heard of progress, so
    // that its report comes while the result is awaited.
    jobs.push_back(TaskJob([&] {
        WaitFor(reported, std::chrono::seconds(60));
        return 0x1234u;
    }));
    jobs.push_back(TaskJob([]() -> uint32_t { RaiseNamed(L"second"); }));
    jobs.push_back(TaskJob([] { return 0u; }));
    ChecksumWorkers workers(2);
    workers.Start(std::move(jobs));

    int told = 0;
    ProgressFeed progress([&](uint64_t) {
        ++told;
        reported = true;
        AfxThrowMemoryException(); // drawing the progress line ran out of memory
    });
    const ChecksumResult first = workers.TakeNext(progress);
    EXPECT_EQ(first.outcome, ChecksumResult::Outcome::Read) << "the job's own result, not the report's failure";
    EXPECT_EQ(first.crc, 0x1234u);
    bool raised = false;
    try {
        progress.RaiseIfFailed();
    } catch (CException* error) {
        raised = error == CMemoryException::Instance();
        error->Delete();
    }
    EXPECT_TRUE(raised) << "the report's failure is kept for the caller";
    const ChecksumResult second = workers.TakeNext(progress);
    EXPECT_EQ(second.outcome, ChecksumResult::Outcome::Failed);
    EXPECT_EQ(FailureName(second), L"second");
    const ChecksumResult third = workers.TakeNext(progress);
    EXPECT_EQ(third.outcome, ChecksumResult::Outcome::Read);
    EXPECT_EQ(third.crc, 0u) << "a checksum of 0 is a checksum";
    EXPECT_EQ(told, 1) << "a report that failed is not told again";
}

TEST(ChecksumWorkers, AJobForTheSameFileStartsOnlyOnceTheEarlierOneHasEnded)
{
    std::atomic<bool> firstRunning{false};
    std::atomic<bool> letFirstEnd{false};
    std::atomic<bool> secondStarted{false};
    std::vector<ChecksumJob> jobs;
    jobs.push_back(TaskJob(
        [&] {
            firstRunning = true;
            WaitFor(letFirstEnd, std::chrono::seconds(60));
            return 1u;
        },
        L"same"));
    jobs.push_back(TaskJob(
        [&] {
            secondStarted = true;
            return 2u;
        },
        L"same"));
    ChecksumWorkers workers(2);
    workers.Start(std::move(jobs));

    ASSERT_TRUE(WaitFor(firstRunning, std::chrono::seconds(60)));
    // Each opens the file without sharing: the second must not start while
    // the first runs. A second is long enough for a free worker to start it.
    EXPECT_FALSE(WaitFor(secondStarted, std::chrono::seconds(1)));
    letFirstEnd = true;
    // Once the first has ended the second starts, before the caller asks
    // for any result.
    EXPECT_TRUE(WaitFor(secondStarted, std::chrono::seconds(60)));
    ProgressFeed progress;
    EXPECT_EQ(workers.TakeNext(progress).crc, 1u);
    EXPECT_EQ(workers.TakeNext(progress).crc, 2u);
}

// A stop while a task runs: the task is abandoned at its next progress
// call, and neither it nor any job after it gives a result that reads as a
// checksum (a checksum of 0 is one).
TEST(ChecksumWorkers, ATaskAbandonedByAStopGivesNoChecksum)
{
    std::atomic<bool> running{false};
    std::vector<ChecksumJob> jobs(1);
    jobs[0].task = [&](const std::function<void(uint64_t)>& onBytes) -> uint32_t {
        running = true;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
        for (uint64_t done = 1; Clock::now() < end; ++done) {
            onBytes(done);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    };
    jobs.push_back(TaskJob([] { return 0u; }));
    ChecksumWorkers workers(2);
    workers.Start(std::move(jobs));

    ProgressFeed stopping(nullptr, [&] { return running.load(); });
    ChecksumResult result;
    EXPECT_FALSE(workers.TakeNextUnlessStopped(stopping, result));
    ProgressFeed going;
    EXPECT_FALSE(workers.TakeNextUnlessStopped(going, result)) << "the stopped task has no result to take";
    ChecksumResult abandoned = workers.TakeNext(going);
    EXPECT_EQ(abandoned.outcome, ChecksumResult::Outcome::Abandoned);
    EXPECT_FALSE(abandoned.failure);
    EXPECT_EQ(VerdictOfReading(ManifestEntry{CString(L"app.zip"), 0}, std::move(abandoned)).verdict,
              Verdict::Unreadable)
        << "a file never read whole never matches, not even a listed checksum of 0";
}

namespace {

// Bytes that differ from piece to piece, so that pieces hashed out of order
// would give another digest.
std::string PatternBytes(size_t length, unsigned seed)
{
    std::string bytes(length, '\0');
    for (size_t at = 0; at < length; ++at)
        bytes[at] = static_cast<char>((at * 131 + at / 4099 + seed) & 0xFF);
    return bytes;
}

digests::Digest DigestOf(digests::Algorithm algorithm, const std::string& bytes)
{
    DigestHasher hasher(algorithm);
    hasher.Update(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hasher.Finish();
}

} // namespace

TEST(ChecksumWorkers, DigestsComeFromEachFilesBytesInOrderBesideTheCrcWhateverTheWorkers)
{
    TempFolder folder;
    // Empty, one byte, exactly one piece, many pieces and a short last one.
    const size_t lengths[] = {0, 1, kChecksumPiece, 5 * kChecksumPiece + 3, 3 * kChecksumPiece - 1, 77};
    std::vector<std::string> contents;
    std::vector<std::wstring> paths;
    for (size_t at = 0; at < std::size(lengths); ++at) {
        contents.push_back(PatternBytes(lengths[at], static_cast<unsigned>(at)));
        paths.push_back(folder.AddFile(L"f" + std::to_wstring(at) + L".bin", contents.back()));
    }
    const digests::Algorithm algorithms[] = {digests::Algorithm::Sha256, digests::Algorithm::Sha512,
                                             digests::Algorithm::Md5};
    for (unsigned workers : {1u, 2u, 7u}) {
        std::vector<ChecksumJob> jobs;
        for (size_t at = 0; at < paths.size(); ++at) {
            ChecksumJob& job = jobs.emplace_back();
            job.path = paths[at].c_str();
            job.digest = algorithms[at % std::size(algorithms)];
        }
        // A file that is not there, and one read for its CRC-32 alone.
        jobs.emplace_back().path = folder.Child(L"missing.bin").c_str();
        jobs.emplace_back().path = paths[3].c_str();
        jobs[paths.size()].digest = digests::Algorithm::Sha256;
        ChecksumWorkers reading(workers);
        reading.Start(std::move(jobs));
        ProgressFeed progress;
        for (size_t at = 0; at < paths.size(); ++at) {
            const ChecksumResult result = reading.TakeNext(progress);
            ASSERT_FALSE(result.failure) << workers << " workers, file " << at;
            ASSERT_TRUE(result.digest) << workers << " workers, file " << at;
            const digests::Digest expected = DigestOf(algorithms[at % std::size(algorithms)], contents[at]);
            EXPECT_EQ(digests::HexText(*result.digest), digests::HexText(expected)) << workers << " workers, file " << at;
            EXPECT_EQ(result.crc, crc32(0, reinterpret_cast<const Bytef*>(contents[at].data()),
                                        static_cast<uInt>(contents[at].size())))
                << workers << " workers, file " << at;
        }
        const ChecksumResult missing = reading.TakeNext(progress);
        EXPECT_EQ(missing.outcome, ChecksumResult::Outcome::NotOpened);
        EXPECT_FALSE(missing.digest) << "a file not opened has no digest";
        EXPECT_FALSE(reading.TakeNext(progress).digest) << "no digest unless asked for";
    }
}

TEST(ChecksumWorkers, AReadFailingInTheMiddleOfADigestFailsThatFileAloneAndLetsGoOfItsPieces)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    TempFolder folder(volume);
    const std::string good = PatternBytes(4 * kChecksumPiece + 5, 1);
    // Reads fail from the third piece on: the pieces after it may be read
    // already, waiting for the failed one, when the failure comes.
    const std::wstring failing = folder.AddFile(L"fails-from-" + std::to_wstring(2 * kChecksumPiece + 10) + L".bin",
                                                PatternBytes(8 * kChecksumPiece, 2));
    const std::wstring after = folder.AddFile(L"after.bin", good);
    for (unsigned workers : {1u, 4u}) {
        std::vector<ChecksumJob> jobs(3);
        jobs[0].path = failing.c_str();
        jobs[1].path = after.c_str();
        jobs[2].path = failing.c_str();
        for (ChecksumJob& job : jobs)
            job.digest = digests::Algorithm::Sha256;
        jobs[0].key = jobs[2].key = L"failing"; // one file, opened without sharing: in turn
        ChecksumWorkers reading(workers);
        reading.Start(std::move(jobs));
        ProgressFeed progress;
        for (int twice = 0; twice < 2; ++twice) {
            const ChecksumResult failed = reading.TakeNext(progress);
            EXPECT_TRUE(failed.failure) << workers << " workers";
            EXPECT_FALSE(failed.digest) << workers << " workers";
            if (twice == 1)
                break;
            const ChecksumResult read = reading.TakeNext(progress);
            ASSERT_TRUE(read.digest) << workers << " workers: the next file is read as ever";
            EXPECT_EQ(digests::HexText(*read.digest), digests::HexText(DigestOf(digests::Algorithm::Sha256, good)));
        }
    }
}
