#include "checksums/checksum_workers.h"

#include "digest/digest_hasher.h"
#include "framework/memory_block.h"
#include "manifest/crc32.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <new>
#include <system_error>

namespace {

constexpr uint64_t kNoPiece = std::numeric_limits<uint64_t>::max();
// How often a caller waiting for a result hears of the bytes done.
constexpr std::chrono::milliseconds kProgressInterval(100);

// A task is abandoned when the workers stop.
struct Abandoned {};

} // namespace

unsigned ProcessorsAvailable()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    unsigned count = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        for (; process != 0; process &= process - 1)
            ++count;
    return std::max(count, 1u);
}

struct ChecksumWorkers::Job {
    enum class State { Waiting, Opening, Reading, Running, Done };

    static constexpr size_t kNoJob = std::numeric_limits<size_t>::max();

    ChecksumJob what;
    size_t sameKeyBefore = kNoJob; // the last earlier job with the same key
    State state = State::Waiting;
    std::shared_ptr<PieceReader> file; // while pieces are still to be claimed
    uint64_t length = 0;
    uint64_t pieces = 0;
    uint64_t claimed = 0; // pieces handed to threads, in order
    uint64_t ended = 0;   // pieces checksummed or failed
    uint64_t failedPiece = kNoPiece;
    std::vector<uint32_t> crcs; // one per piece
    ChecksumResult result;
    // A digest's: the hasher, the next piece it takes, the pieces read and
    // waiting for it (their buffers), and whether a thread is hashing.
    std::unique_ptr<DigestHasher> hasher;
    uint64_t hashed = 0;
    std::map<uint64_t, CMemoryBlock*> ready;
    bool hashing = false;

    // Keeps the failure of the earliest piece, as a reading in order would meet it.
    void Failed(uint64_t piece, RaisedException error)
    {
        if (piece >= failedPiece)
            return;
        failedPiece = piece;
        result.outcome = ChecksumResult::Outcome::Failed;
        result.failure = std::move(error);
        file.reset();
    }
};

// What a thread takes on next: a file to open, a piece of one to read and
// checksum (with a buffer), or a task to run.
struct ChecksumWorkers::Step {
    enum class Kind { Open, Piece, Task } kind = Kind::Open;
    size_t job = 0;
    uint64_t piece = 0;
    CMemoryBlock* buffer = nullptr;
    std::shared_ptr<PieceReader> file;
};

LONG ChecksumResult::OpenError() const
{
    if (outcome != Outcome::NotOpened)
        return 0;
    const auto* error = dynamic_cast<const CFileException*>(failure.get());
    return error && error->m_lOsError != NO_ERROR ? error->m_lOsError : -1;
}

ChecksumWorkers::ChecksumWorkers(unsigned workers) : m_workers(std::max(workers, 1u)) {}

ChecksumWorkers::~ChecksumWorkers()
{
    Stop();
}

void ChecksumWorkers::Start(std::vector<ChecksumJob> jobs)
{
    const unsigned threads = std::max(m_workers, 2u);
    try {
        for (unsigned at = 0; at < threads; ++at) {
            m_buffers.push_back(std::make_unique<CMemoryBlock>(kChecksumPiece));
            m_freeBuffers.push_back(m_buffers.back().get());
        }
        m_jobs.resize(jobs.size());
        for (size_t at = 0; at < jobs.size(); ++at)
            m_jobs[at].what = std::move(jobs[at]);
        // Jobs that share a key wait for the one before them.
        std::vector<size_t> order(m_jobs.size());
        for (size_t at = 0; at < order.size(); ++at)
            order[at] = at;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return m_jobs[a].what.key < m_jobs[b].what.key; });
        for (size_t at = 1; at < order.size(); ++at) {
            const Job& before = m_jobs[order[at - 1]];
            Job& job = m_jobs[order[at]];
            if (!job.what.key.empty() && job.what.key == before.what.key)
                job.sameKeyBefore = order[at - 1];
        }
        // Each thread is running before the next one starts: 32-bit Wine
        // emulated by qemu-user crashes when several start at once.
        for (unsigned at = 0; at < threads; ++at)
            StartThread([this] { WorkerLoop(); });
    } catch (const std::bad_alloc&) {
        Stop();
        AfxThrowMemoryException();
    } catch (const std::system_error&) { // no thread to be had: the system is out of resources
        Stop();
        AfxThrowMemoryException();
    }
}

template <typename Loop>
void ChecksumWorkers::StartThread(Loop loop)
{
    std::unique_lock<CSlimLock> lock(m_lock);
    const size_t before = m_running;
    m_threads.emplace_back([this, loop] {
        {
            const std::lock_guard<CSlimLock> hold(m_lock);
            ++m_running;
        }
        m_threadStarted.notify_all();
        loop();
    });
    m_threadStarted.wait(lock, [&] { return m_running > before; });
}

ChecksumResult ChecksumWorkers::TakeNext(ProgressFeed& progress)
{
    ChecksumResult result;
    if (!TakeNextUnlessStopped(progress, result))
        result.outcome = ChecksumResult::Outcome::Abandoned;
    return result;
}

bool ChecksumWorkers::TakeNextUnlessStopped(ProgressFeed& progress, ChecksumResult& taken)
{
    std::unique_lock<CSlimLock> lock(m_lock);
    if (m_stopping) // no worker is left to end a job
        return false;
    Job& job = m_jobs.at(m_next);
    while (job.state != Job::State::Done) {
        m_resultReady.wait_for(lock, kProgressInterval);
        lock.unlock();
        progress.Tell(m_bytesDone);
        if (progress.StopRequested()) {
            Stop();
            return false;
        }
        lock.lock();
    }
    if (job.result.outcome == ChecksumResult::Outcome::Abandoned)
        return false;
    ChecksumResult result = std::move(job.result);
    job.what = ChecksumJob();
    ++m_next;
    lock.unlock();
    m_workersWake.notify_all(); // the window of jobs ahead has moved
    progress.Tell(m_bytesDone);
    taken = std::move(result);
    return true;
}

// Whether the job may start: a job with the same key as an earlier one
// waits until that one has ended (its file is closed by then).
bool ChecksumWorkers::MayStart(const Job& job) const
{
    return job.sameKeyBefore == Job::kNoJob || m_jobs[job.sameKeyBefore].state == Job::State::Done;
}

// The first step a thread can take on, in the jobs' order: the next piece of
// a file being read (when a buffer is free), a file to open or a task to
// run. Only jobs not far ahead of the one whose result is taken next are
// looked at, so that few files are open at a time.
bool ChecksumWorkers::NextStep(Step& step)
{
    const size_t window = 4 * static_cast<size_t>(m_workers) + 4;
    const size_t end = std::min(m_jobs.size(), m_next + window);
    for (size_t at = m_next; at < end; ++at) {
        Job& job = m_jobs[at];
        if (job.state == Job::State::Waiting && MayStart(job)) {
            if (job.what.task) {
                if (m_tasksRunning >= m_workers)
                    continue;
                ++m_tasksRunning;
                job.state = Job::State::Running;
                step = {Step::Kind::Task, at, 0, nullptr, nullptr};
                return true;
            }
            job.state = Job::State::Opening;
            // A buffer, when one is free, for a file that turns out to fit in one piece.
            CMemoryBlock* buffer = nullptr;
            if (!m_freeBuffers.empty()) {
                buffer = m_freeBuffers.back();
                m_freeBuffers.pop_back();
            }
            step = {Step::Kind::Open, at, 0, buffer, nullptr};
            return true;
        }
        if (job.state == Job::State::Reading && job.file && !m_freeBuffers.empty() && !HashBacklogFull(job)) {
            step = {Step::Kind::Piece, at, job.claimed++, m_freeBuffers.back(), job.file};
            m_freeBuffers.pop_back();
            if (job.claimed == job.pieces)
                job.file.reset(); // the last piece's thread closes it
            return true;
        }
    }
    return false;
}

// Whether a digest's file has as many pieces out as it can use: its hash
// takes one piece at a time on one core, so that more pieces read ahead
// would only hold buffers (and threads) that the next files could use. With
// one worker a piece is read while the one before it is hashed; with more,
// each file has one piece out, read and hashed on the same thread while it
// is in that core's cache, and the other workers take on the next files:
// every core hashes.
bool ChecksumWorkers::HashBacklogFull(const Job& job) const
{
    const uint64_t mostOut = m_workers == 1 ? 2 : 1;
    // Out: claimed and not hashed yet, the one being hashed included.
    const uint64_t out = job.claimed - job.hashed + (job.hashing ? 1 : 0);
    return job.hasher && out >= mostOut;
}

void ChecksumWorkers::WorkerLoop()
{
    std::unique_lock<CSlimLock> lock(m_lock);
    while (!m_stopping) {
        Step step;
        if (!NextStep(step)) {
            m_workersWake.wait(lock);
            continue;
        }
        lock.unlock();
        switch (step.kind) {
        case Step::Kind::Open:
            OpenFile(step);
            break;
        case Step::Kind::Piece:
            ChecksumPiece(step);
            break;
        case Step::Kind::Task:
            RunTask(step.job);
            break;
        }
        lock.lock();
    }
}

// Opens the file as GetFileCrc does. One that cannot be opened ends the job
// with the open's own failure; an empty one with the checksum 0; a length
// that cannot be had is the job's failure. A file of one piece is read and
// checksummed at once, with the buffer the step came with, and ends here:
// no other thread takes it up. While a file another process holds is tried
// again, the other readers go on.
void ChecksumWorkers::OpenFile(Step& step)
{
    Job& job = m_jobs[step.job];
    std::shared_ptr<PieceReader> file;
    ChecksumResult ended; // the job's result when it ends here
    std::vector<uint32_t> crcs;
    std::unique_ptr<DigestHasher> hasher;
    std::optional<digests::Digest> wholeDigest;
    try {
        file = std::make_shared<PieceReader>();
        RaisedException openError(new CFileException());
        if (file->Open(job.what.path, kFileCrcOpenFlags, static_cast<CFileException&>(*openError),
                       [this] { return m_stopping.load(); })) {
            crcs.resize(static_cast<size_t>(file->Pieces()));
            if (job.what.digest)
                hasher = std::make_unique<DigestHasher>(*job.what.digest);
            if (crcs.size() == 1 && step.buffer != nullptr) {
                ended.crc = ReadPiece(job, *file, 0, step.buffer->Data(), true);
                m_bytesDone += file->Length();
                if (hasher)
                    hasher->Update(step.buffer->Data(), static_cast<size_t>(file->Length()));
                crcs.clear();
            }
            if (hasher && crcs.empty())
                wholeDigest = hasher->Finish();
        } else {
            ended.outcome = ChecksumResult::Outcome::NotOpened;
            ended.failure = std::move(openError);
        }
    } catch (CException* error) {
        ended.outcome = ChecksumResult::Outcome::Failed;
        ended.failure.reset(error);
    } catch (const std::bad_alloc&) {
        ended.outcome = ChecksumResult::Outcome::Failed;
        ended.failure.reset(CMemoryException::Instance());
    }
    const uint64_t length = file ? file->Length() : 0;
    if (ended.failure || crcs.empty())
        file.reset(); // closed before the job ends: a job for the same file may open it then
    const std::lock_guard<CSlimLock> hold(m_lock);
    if (step.buffer != nullptr) {
        m_freeBuffers.push_back(step.buffer);
        m_workersWake.notify_one();
    }
    if (!file) {
        job.result = std::move(ended);
        if (!job.result.failure)
            job.result.digest = wholeDigest;
        Ended(job);
        return;
    }
    job.hasher = std::move(hasher);
    job.file = std::move(file);
    job.length = length;
    job.pieces = crcs.size();
    job.crcs = std::move(crcs);
    job.state = Job::State::Reading;
    m_workersWake.notify_all();
}

// Reads the piece and gives its CRC-32 (0 for a job that reads only).
uint32_t ChecksumWorkers::ReadPiece(const Job& job, const PieceReader& file, uint64_t piece, unsigned char* buffer,
                                    bool soleReader)
{
    if (job.what.readOnly) {
        file.ReadPiece(piece, buffer, soleReader);
        return 0;
    }
    return file.ChecksumPiece(piece, buffer, soleReader);
}

// One read request for the piece, then its CRC-32 on the same thread, while
// the piece is still in its core's cache; for a digest, the piece waits for
// the ones before it, and whichever thread finds the next one to hash ready
// hashes it and those after it that are ready too.
void ChecksumWorkers::ChecksumPiece(Step& step)
{
    uint32_t crc = 0;
    RaisedException failure;
    try {
        crc = ReadPiece(m_jobs[step.job], *step.file, step.piece, step.buffer->Data());
        m_bytesDone += PieceReader::PieceLength(step.file->Length(), step.piece);
    } catch (CException* error) {
        failure.reset(error);
    }
    step.file.reset();
    std::unique_lock<CSlimLock> lock(m_lock);
    Job& job = m_jobs[step.job];
    if (failure)
        job.Failed(step.piece, std::move(failure));
    else
        job.crcs[step.piece] = crc;
    if (!job.hasher) {
        PieceLetGo(job, step.buffer);
        return;
    }
    if (job.failedPiece == kNoPiece)
        job.ready.emplace(step.piece, step.buffer);
    else
        PieceLetGo(job, step.buffer);
    HashReadyPieces(job, lock);
}

// Hashes the job's pieces that are ready, in order, unless another thread
// is doing so; after a failure, lets go of them unhashed.
void ChecksumWorkers::HashReadyPieces(Job& job, std::unique_lock<CSlimLock>& lock)
{
    if (job.hashing)
        return;
    job.hashing = true;
    for (auto next = job.ready.find(job.hashed); next != job.ready.end() && job.failedPiece == kNoPiece;
         next = job.ready.find(job.hashed)) {
        CMemoryBlock* buffer = next->second;
        job.ready.erase(next);
        const uint64_t piece = job.hashed++;
        lock.unlock();
        RaisedException failure;
        try {
            job.hasher->Update(buffer->Data(), PieceReader::PieceLength(job.length, piece));
        } catch (CException* error) {
            failure.reset(error);
        }
        lock.lock();
        if (failure)
            job.Failed(piece, std::move(failure));
        PieceLetGo(job, buffer);
    }
    job.hashing = false;
    if (job.failedPiece != kNoPiece)
        while (!job.ready.empty()) {
            CMemoryBlock* buffer = job.ready.begin()->second;
            job.ready.erase(job.ready.begin());
            PieceLetGo(job, buffer);
        }
}

// A piece is done with: its buffer goes back to the workers.
void ChecksumWorkers::PieceLetGo(Job& job, CMemoryBlock* buffer)
{
    m_freeBuffers.push_back(buffer);
    m_workersWake.notify_one();
    PieceEnded(job);
}

void ChecksumWorkers::RunTask(size_t index)
{
    Job& job = m_jobs[index];
    uint64_t reported = 0;
    ChecksumResult result;
    try {
        result.crc = job.what.task([&](uint64_t done) {
            if (m_stopping)
                throw Abandoned();
            m_bytesDone += done - reported;
            reported = done;
        });
    } catch (CException* error) {
        result.outcome = ChecksumResult::Outcome::Failed;
        result.failure.reset(error);
    } catch (const std::bad_alloc&) {
        result.outcome = ChecksumResult::Outcome::Failed;
        result.failure.reset(CMemoryException::Instance());
    } catch (const Abandoned&) { // the workers stop: nothing was checksummed
        result.outcome = ChecksumResult::Outcome::Abandoned;
    }
    const std::lock_guard<CSlimLock> hold(m_lock);
    --m_tasksRunning;
    job.result = std::move(result);
    Ended(job);
}

// A piece is done with; the job ends when no piece is out and none is left
// to read (after a failure, the pieces behind it are not read).
void ChecksumWorkers::PieceEnded(Job& job)
{
    ++job.ended;
    if (job.ended < job.claimed || (job.claimed < job.pieces && job.failedPiece == kNoPiece))
        return;
    if (!job.result.failure) {
        job.result.crc = JoinPieceCrcs(job.crcs, job.length);
        if (job.hasher) {
            try {
                job.result.digest = job.hasher->Finish();
            } catch (CException* error) {
                job.result.outcome = ChecksumResult::Outcome::Failed;
                job.result.failure.reset(error);
            }
        }
    }
    job.crcs = std::vector<uint32_t>();
    job.hasher.reset();
    Ended(job);
}

void ChecksumWorkers::Ended(Job& job)
{
    job.state = Job::State::Done;
    // Only the job whose result is taken next is waited for: the caller
    // takes those after it, ended by then, without waiting.
    if (m_next < m_jobs.size() && &m_jobs[m_next] == &job)
        m_resultReady.notify_all();
    m_workersWake.notify_all(); // a task may run now
}

void ChecksumWorkers::Stop()
{
    {
        const std::lock_guard<CSlimLock> hold(m_lock);
        m_stopping = true;
    }
    m_workersWake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}
