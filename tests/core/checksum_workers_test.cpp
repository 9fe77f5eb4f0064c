// The checksum workers: results handed back in the jobs' order whatever the
// caller's progress report does, and a file never opened again while the
// caller still judges an earlier result for it.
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

ChecksumJob TaskJob(std::function<void()> body, std::wstring key = {})
{
    ChecksumJob job;
    job.key = std::move(key);
    job.task = [body](const std::function<void(uint64_t)>&) { body(); };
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

TEST(ChecksumWorkers, AProgressReportThatRaisesStillHandsEachLaterResultToItsOwnJob)
{
    std::atomic<bool> reported{false};
    std::vector<ChecksumJob> jobs;
    // The first job ends only once the caller has heard of progress, so
    // that its report comes while the result is awaited.
    jobs.push_back(TaskJob([&] { WaitFor(reported, std::chrono::seconds(60)); }));
    jobs.push_back(TaskJob([] { RaiseNamed(L"second"); }));
    jobs.push_back(TaskJob([] { RaiseNamed(L"third"); }));
    ChecksumWorkers workers(2);
    workers.Start(std::move(jobs));

    bool raised = false;
    try {
        workers.TakeNext([&](uint64_t) {
            reported = true;
            AfxThrowMemoryException(); // drawing the progress line ran out of memory
        });
    } catch (CException* error) {
        raised = error == CMemoryException::Instance();
        error->Delete();
    }
    EXPECT_TRUE(raised) << "the report's exception leaves TakeNext";
    EXPECT_EQ(FailureName(workers.TakeNext(nullptr)), L"second");
    EXPECT_EQ(FailureName(workers.TakeNext(nullptr)), L"third");
}

TEST(ChecksumWorkers, AJobForTheSameFileWaitsUntilTheCallerIsDoneWithTheEarlierResult)
{
    std::atomic<bool> secondStarted{false};
    std::vector<ChecksumJob> jobs;
    jobs.push_back(TaskJob([] {}, L"same"));
    jobs.push_back(TaskJob([&] { secondStarted = true; }, L"same"));
    ChecksumWorkers workers(2);
    workers.Start(std::move(jobs));

    EXPECT_FALSE(workers.TakeNext(nullptr).failure);
    // The caller judges the first result now (verification may open the
    // file again, alone): the second job must not start meanwhile. A second
    // is long enough for a worker to have started it.
    EXPECT_FALSE(WaitFor(secondStarted, std::chrono::seconds(1)));
    EXPECT_FALSE(workers.TakeNext(nullptr).failure);
    EXPECT_TRUE(secondStarted);
}
