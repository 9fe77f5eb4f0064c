// The checksum workers: results handed back in the jobs' order whatever the
// caller's progress report does, and a file never opened by two jobs at once.
#include "framework/exceptions.h"
#include "checksums/checksum_workers.h"

#include <gtest/gtest.h>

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
