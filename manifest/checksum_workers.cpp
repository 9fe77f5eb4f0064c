#include "manifest/checksum_workers.h"

#include "checksums/checksum_open.h"
#include "framework/file.h"
#include "framework/memory_block.h"
#include "manifest/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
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
    enum class State { Waiting, Opening, Reading, Queued, Done };

    ChecksumJob what;
    size_t sameKeyBefore = kNoJob; // the last earlier job with the same key
    State state = State::Waiting;
    std::shared_ptr<CFile> file; // while pieces are still to be claimed
    uint64_t length = 0;
    uint64_t pieces = 0;
    uint64_t claimed = 0; // pieces handed to readers, in order
    uint64_t ended = 0;   // pieces checksummed or failed
    uint64_t failedPiece = kNoPiece;
    std::vector<uint32_t> crcs; // one per piece
    ChecksumResult result;

    static constexpr size_t kNoJob = std::numeric_limits<size_t>::max();

    uint32_t PieceLength(uint64_t piece) const
    {
        return static_cast<uint32_t>(std::min<uint64_t>(kChecksumPiece, length - piece * kChecksumPiece));
    }

    // Keeps the failure of the earliest piece, as a reading in order would meet it.
    void Failed(uint64_t piece, RaisedException error)
    {
        if (piece >= failedPiece)
            return;
        failedPiece = piece;
        result.failure = std::move(error);
        file.reset();
    }
};

// A piece read and waiting for its checksum, or (no buffer) a task to run.
struct ChecksumWorkers::Filled {
    size_t job;
    uint64_t piece;
    CMemoryBlock* buffer;
};

// What a reader takes on next.
struct ChecksumWorkers::Claim {
    enum class Kind { Open, Piece } kind = Kind::Open;
    size_t job = 0;
    uint64_t piece = 0;
    CMemoryBlock* buffer = nullptr;
    std::shared_ptr<CFile> file;
};

ChecksumWorkers::ChecksumWorkers(unsigned workers) : m_workers(std::max(workers, 1u)) {}

ChecksumWorkers::~ChecksumWorkers()
{
    Stop();
}

void ChecksumWorkers::Start(std::vector<ChecksumJob> jobs)
{
    try {
        for (unsigned at = 0; at < 2 * m_workers; ++at) {
            m_buffers.push_back(std::make_unique<CMemoryBlock>(kChecksumPiece));
            m_freeBuffers.push_back(m_buffers.back().get());
        }
        m_jobs.resize(jobs.size());
        for (size_t at = 0; at < jobs.size(); ++at) {
            m_jobs[at].what = std::move(jobs[at]);
            m_jobs[at].state = Job::State::Waiting;
        }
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
        for (unsigned at = 0; at < m_workers; ++at) {
            StartThread([this] { ReaderLoop(); });
            StartThread([this] { ChecksumLoop(); });
        }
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
    std::unique_lock<std::mutex> lock(m_lock);
    const size_t before = m_running;
    m_threads.emplace_back([this, loop] {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            ++m_running;
        }
        m_threadStarted.notify_all();
        loop();
    });
    m_threadStarted.wait(lock, [&] { return m_running > before; });
}

ChecksumResult ChecksumWorkers::TakeNext(const std::function<void(uint64_t)>& onBytes)
{
    std::unique_lock<std::mutex> lock(m_lock);
    Job& job = m_jobs.at(m_next);
    while (job.state != Job::State::Done) {
        m_resultReady.wait_for(lock, kProgressInterval);
        if (onBytes) {
            lock.unlock();
            onBytes(m_bytesDone);
            lock.lock();
        }
    }
    ChecksumResult result = std::move(job.result);
    job.what = ChecksumJob();
    ++m_next;
    lock.unlock();
    m_readersWake.notify_all(); // the window of jobs ahead has moved
    if (onBytes)
        onBytes(m_bytesDone);
    return result;
}

// The first thing a reader can take on, in the jobs' order: a file to open,
// or the next piece of one being read (when a buffer is free). Tasks found
// on the way are queued for the checksum threads. Only jobs not far ahead of
// the one whose result is taken next are looked at, so that few files are
// open at a time.
bool ChecksumWorkers::NextClaim(Claim& claim)
{
    const size_t window = 4 * static_cast<size_t>(m_workers) + 4;
    const size_t end = std::min(m_jobs.size(), m_next + window);
    for (size_t at = m_next; at < end; ++at) {
        Job& job = m_jobs[at];
        if (job.state == Job::State::Waiting) {
            if (job.sameKeyBefore != Job::kNoJob && m_jobs[job.sameKeyBefore].state != Job::State::Done)
                continue;
            if (job.what.task) {
                job.state = Job::State::Queued;
                m_filled.push_back({at, 0, nullptr});
                m_checkersWake.notify_one();
                continue;
            }
            job.state = Job::State::Opening;
            claim = {Claim::Kind::Open, at, 0, nullptr, nullptr};
            return true;
        }
        if (job.state == Job::State::Reading && job.file && !m_freeBuffers.empty()) {
            claim = {Claim::Kind::Piece, at, job.claimed++, m_freeBuffers.back(), job.file};
            m_freeBuffers.pop_back();
            if (job.claimed == job.pieces)
                job.file.reset(); // the last reader closes it
            return true;
        }
    }
    return false;
}

void ChecksumWorkers::ReaderLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stopping) {
        Claim claim;
        if (!NextClaim(claim)) {
            m_readersWake.wait(lock);
            continue;
        }
        lock.unlock();
        if (claim.kind == Claim::Kind::Open)
            OpenFile(claim.job);
        else
            ReadPiece(claim);
        lock.lock();
    }
}

void ChecksumWorkers::ChecksumLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_checkersWake.wait(lock, [this] { return m_stopping || !m_filled.empty(); });
        if (m_stopping)
            return;
        const Filled next = m_filled.front();
        m_filled.pop_front();
        lock.unlock();
        if (next.buffer)
            ChecksumPiece(next);
        else
            RunTask(next.job);
        lock.lock();
    }
}

// Opens the file as GetFileCrc does: one that cannot be opened (its
// system error kept), and an empty one, count as 0; a length that cannot be
// had is the job's failure. While a file another process holds is tried
// again, the other readers go on.
void ChecksumWorkers::OpenFile(size_t index)
{
    Job& job = m_jobs[index];
    std::shared_ptr<CFile> file;
    RaisedException failure;
    LONG unopened = 0;
    uint64_t length = 0;
    std::vector<uint32_t> crcs;
    try {
        file = std::make_shared<CFile>();
        CFileException openError;
        if (OpenForChecksum(*file, job.what.path, openError, [this] { return m_stopping.load(); })) {
            length = file->GetLength();
            crcs.resize(static_cast<size_t>((length + kChecksumPiece - 1) / kChecksumPiece));
        } else {
            unopened = openError.m_lOsError != NO_ERROR ? openError.m_lOsError : -1;
        }
    } catch (CException* error) {
        failure.reset(error);
    } catch (const std::bad_alloc&) {
        failure.reset(CMemoryException::Instance());
    }
    if (failure || crcs.empty())
        file.reset(); // closed before the job ends: whoever hears of its end may open it again
    const std::lock_guard<std::mutex> hold(m_lock);
    if (!file) {
        job.result.failure = std::move(failure);
        job.result.openError = unopened;
        Ended(job);
        return;
    }
    job.file = std::move(file);
    job.length = length;
    job.pieces = crcs.size();
    job.crcs = std::move(crcs);
    job.state = Job::State::Reading;
    m_readersWake.notify_all();
}

// One read request for the piece, as a reading in pieces makes it; what it
// does not deliver counts as zero bytes.
void ChecksumWorkers::ReadPiece(Claim& claim)
{
    Job& job = m_jobs[claim.job];
    const uint32_t length = job.PieceLength(claim.piece);
    RaisedException failure;
    try {
        const UINT got = claim.file->ReadAt(claim.piece * kChecksumPiece, claim.buffer->Data(), length);
        std::memset(claim.buffer->Data() + got, 0, length - got);
    } catch (CException* error) {
        failure.reset(error);
    }
    claim.file.reset();
    // With several workers each reader takes the CRC-32 of its own piece
    // while the piece is still in its core's cache; the other readers keep
    // the disk busy meanwhile. One worker hands it to its checksum thread,
    // so that its reading still overlaps the checksumming.
    if (!failure && m_workers > 1) {
        ChecksumPiece({claim.job, claim.piece, claim.buffer});
        return;
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    if (failure) {
        job.Failed(claim.piece, std::move(failure));
        m_freeBuffers.push_back(claim.buffer);
        PieceEnded(job);
        return;
    }
    m_filled.push_back({claim.job, claim.piece, claim.buffer});
    m_checkersWake.notify_one();
}

void ChecksumWorkers::ChecksumPiece(const Filled& piece)
{
    Job& job = m_jobs[piece.job];
    const uint32_t length = job.PieceLength(piece.piece);
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, Z_NULL, 0), piece.buffer->Data(), length));
    m_bytesDone += length;
    const std::lock_guard<std::mutex> hold(m_lock);
    job.crcs[piece.piece] = crc;
    m_freeBuffers.push_back(piece.buffer);
    m_readersWake.notify_one();
    PieceEnded(job);
}

void ChecksumWorkers::RunTask(size_t index)
{
    Job& job = m_jobs[index];
    uint64_t reported = 0;
    RaisedException failure;
    try {
        job.what.task([&](uint64_t done) {
            if (m_stopping)
                throw Abandoned();
            m_bytesDone += done - reported;
            reported = done;
        });
    } catch (CException* error) {
        failure.reset(error);
    } catch (const std::bad_alloc&) {
        failure.reset(CMemoryException::Instance());
    } catch (const Abandoned&) {
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    job.result.failure = std::move(failure);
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
        uLong crc = job.crcs[0];
        for (uint64_t piece = 1; piece < job.pieces; ++piece)
            crc = crc32_combine(crc, job.crcs[piece], static_cast<z_off_t>(job.PieceLength(piece)));
        job.result.crc = static_cast<uint32_t>(crc);
    }
    job.crcs = std::vector<uint32_t>();
    Ended(job);
}

void ChecksumWorkers::Ended(Job& job)
{
    job.state = Job::State::Done;
    m_resultReady.notify_all();
    m_readersWake.notify_all(); // a job with the same key may go on now
}

void ChecksumWorkers::Stop()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_readersWake.notify_all();
    m_checkersWake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}
