// Checksums taken by several threads at once and handed back in the order
// they were asked for: one executor, whose threads each take on the next
// step of the jobs in order (opening a file, reading and checksumming one
// of its pieces through a PieceReader, or running a task whole), and hand
// the results back in the jobs' order on the caller's thread.
#pragma once

#include "checksums/piece_reader.h"
#include "framework/cstring.h"
#include "framework/exceptions.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CMemoryBlock;

// The processors this process may run on: the default count of workers.
unsigned ProcessorsAvailable();

// One thing to checksum.
struct ChecksumJob {
    // A file, opened as GetFileCrc opens it (a file another process holds is
    // tried again for a while: OpenForChecksum) and read in pieces; empty for a task.
    CString path;
    // Jobs with the same nonempty key never overlap, nor overlap the
    // caller's handling of an earlier one's result: a later job with that
    // key starts only once the caller asks for a result after the earlier
    // one's (verification may open the file again, alone, meanwhile).
    std::wstring key;
    // Run whole on one thread instead of reading `path`; it is told the
    // count of bytes it has done so far, now and then. No more tasks run at
    // once than there are workers.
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
    // `workers` threads (two for one worker, so that reading overlaps
    // checksumming), each with one buffer of kChecksumPiece bytes.
    explicit ChecksumWorkers(unsigned workers);
    // Stops the work still going on and waits for the threads.
    ~ChecksumWorkers();
    ChecksumWorkers(const ChecksumWorkers&) = delete;
    ChecksumWorkers& operator=(const ChecksumWorkers&) = delete;

    // Starts the jobs; their results are taken with TakeNext, in this order.
    // Raises CMemoryException* when the buffers or threads cannot be had.
    void Start(std::vector<ChecksumJob> jobs);
    // Waits for the next job's result. Meanwhile `onBytes`, when set, hears
    // now and then how many bytes all jobs together have done so far. When
    // `onBytes` raises, the result is still taken (the next call hands back
    // the next job's) and the exception leaves once the job has ended.
    ChecksumResult TakeNext(const std::function<void(uint64_t)>& onBytes);
    // The same, but while it waits `stopRequested` is asked now and then
    // too; once it says so, the work still going on is stopped and false
    // returned, `result` untouched.
    bool TakeNextUnlessStopped(ChecksumResult& result, const std::function<void(uint64_t)>& onBytes,
                               const std::function<bool()>& stopRequested);

private:
    struct Job;
    struct Step;

    template <typename Loop>
    void StartThread(Loop loop);
    bool NextStep(Step& step);
    bool MayStart(const Job& job) const;
    void WorkerLoop();
    void OpenFile(size_t index);
    void ChecksumPiece(Step& step);
    void RunTask(size_t index);
    void PieceEnded(Job& job);
    void Ended(Job& job);
    void Stop();

    unsigned m_workers;
    std::vector<std::unique_ptr<CMemoryBlock>> m_buffers;
    std::vector<CMemoryBlock*> m_freeBuffers;
    std::vector<Job> m_jobs;
    size_t m_next = 0;      // the job whose result is taken next
    size_t m_settled = 0;   // the caller is done with every result before this one
    unsigned m_tasksRunning = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<uint64_t> m_bytesDone{0};

    std::mutex m_lock;
    std::condition_variable m_workersWake;
    std::condition_variable m_resultReady;
    std::condition_variable m_threadStarted;
    size_t m_running = 0;
    std::vector<std::thread> m_threads;
};
