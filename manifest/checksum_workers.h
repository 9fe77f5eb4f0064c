// Checksums taken by several threads at once and handed back in the order
// they were asked for. Files are read in pieces by reader threads into a
// fixed set of buffers while checksum threads take the CRC-32 of the pieces
// already read; a file's pieces are joined with zlib's crc32_combine. Other
// work (an archive member's check) runs whole on a checksum thread.
#pragma once

#include "framework/cstring.h"
#include "framework/exceptions.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CMemoryBlock;

// Files are read in pieces of this length.
constexpr uint32_t kChecksumPiece = 1u << 20;

// The processors this process may run on: the default count of workers.
unsigned ProcessorsAvailable();

// One thing to checksum.
struct ChecksumJob {
    // A file, opened as GetFileCrc opens it (a file another process holds is
    // tried again for a while: OpenForChecksum) and read; empty for a task.
    CString path;
    // Jobs with the same nonempty key never run at once: an earlier job with
    // that key has ended before a later one opens its file.
    std::wstring key;
    // Run whole instead of reading `path`; it is told the count of bytes it
    // has done so far, now and then.
    std::function<void(const std::function<void(uint64_t)>& onBytes)> task;
};

struct ExceptionRelease {
    void operator()(CException* error) const { error->Delete(); }
};
using RaisedException = std::unique_ptr<CException, ExceptionRelease>;

struct ChecksumResult {
    uint32_t crc = 0;         // the file's CRC-32: 0 when it could not be opened, and for an empty file
    RaisedException failure;  // what reading the file (or the task) raised; the first in the file's order
    LONG openError = 0;       // when the file could not be opened: the system's error code (-1 unknown), else 0
};

class ChecksumWorkers {
public:
    // `workers` reader and checksum threads (at least one of each), with two
    // buffers of kChecksumPiece bytes per worker.
    explicit ChecksumWorkers(unsigned workers);
    // Stops the work still going on and waits for the threads.
    ~ChecksumWorkers();
    ChecksumWorkers(const ChecksumWorkers&) = delete;
    ChecksumWorkers& operator=(const ChecksumWorkers&) = delete;

    // Starts the jobs; their results are taken with Take, in this order.
    // Raises CMemoryException* when the buffers cannot be had.
    void Start(std::vector<ChecksumJob> jobs);
    // Waits for the next job's result. Meanwhile `onBytes`, when set, hears
    // now and then how many bytes all jobs together have done so far.
    ChecksumResult TakeNext(const std::function<void(uint64_t)>& onBytes);

private:
    struct Job;
    struct Filled;
    struct Claim;

    template <typename Loop>
    void StartThread(Loop loop);
    bool NextClaim(Claim& claim);
    void ReaderLoop();
    void ChecksumLoop();
    void OpenFile(size_t index);
    void ReadPiece(Claim& claim);
    void ChecksumPiece(const Filled& piece);
    void RunTask(size_t index);
    void PieceEnded(Job& job);
    void Ended(Job& job);
    void Stop();

    unsigned m_workers;
    std::vector<std::unique_ptr<CMemoryBlock>> m_buffers;
    std::vector<CMemoryBlock*> m_freeBuffers;
    std::vector<Job> m_jobs;
    std::deque<Filled> m_filled; // pieces read, in the order read, and tasks to run
    size_t m_next = 0;           // the job whose result is taken next
    std::atomic<bool> m_stopping{false};
    std::atomic<uint64_t> m_bytesDone{0};

    std::mutex m_lock;
    std::condition_variable m_readersWake;
    std::condition_variable m_checkersWake;
    std::condition_variable m_resultReady;
    std::condition_variable m_threadStarted;
    size_t m_running = 0;
    std::vector<std::thread> m_threads;
};
