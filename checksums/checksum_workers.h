// Checksums taken by several threads at once and handed back in the order
// they were asked for: one executor, whose threads each take on the next
// step of the jobs in order (opening a file, reading and checksumming one
// of its pieces through a PieceReader, or running a task whole), and hand
// the results back in the jobs' order on the caller's thread. A job may ask
// for a digest beside the CRC-32: its pieces go through one hasher in the
// file's order, each piece's buffer kept until it is hashed; with one worker
// reading overlaps hashing, with more each worker hashes a file of its own.
#pragma once

#include "checksums/piece_reader.h"
#include "checksums/progress_feed.h"
#include "formats/digest_algorithm.h"
#include "framework/cstring.h"
#include "framework/exceptions.h"
#include "framework/slim_lock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CMemoryBlock;
class DigestHasher;

// The processors this process may run on: the default count of workers.
unsigned ProcessorsAvailable();

// One thing to checksum.
struct ChecksumJob {
    // A file, opened as GetFileCrc opens it (a file another process holds is
    // tried again for a while: OpenForChecksum) and read in pieces; empty for a task.
    FilePath path;
    // Jobs with the same nonempty key (one file listed twice, in two
    // spellings) never run at once: a later one starts once the earlier one
    // has ended, since each opens the file without sharing.
    std::wstring key;
    // Run whole on one thread instead of reading `path`, giving the
    // checksum; what it raises is its failure. It is told the count of
    // bytes it has done so far, now and then. No more tasks run at once than
    // there are workers.
    std::function<uint32_t(const std::function<void(uint64_t)>& onBytes)> task;
    // When set, the file's digest of this algorithm is taken too, from the
    // same reading of its bytes.
    std::optional<digests::Algorithm> digest;
    // The file is read as for its checksum, but none is taken (crc 0): what
    // the reading alone costs, for the benchmark.
    bool readOnly = false;
};

struct ExceptionRelease {
    void operator()(CException* error) const { error->Delete(); }
};
using RaisedException = std::unique_ptr<CException, ExceptionRelease>;

// What one job gave: the checksum of the bytes it read, or why it has none.
// The one account of a reading: whoever judges a file judges this, and
// nothing is opened again to learn more.
struct ChecksumResult {
    enum class Outcome {
        Read,      // opened and read whole (a task ran through): `crc` is the checksum, 0 included
        NotOpened, // the file could not be opened: `failure` is the open's CFileException
                   // (its cause, the system's error, the file's full path)
        Failed,    // reading it, or the task, raised `failure` (the first in the file's order)
        Abandoned, // the work stopped before the job ended: no checksum and no failure, nothing
                   // to judge the file by
    };

    Outcome outcome = Outcome::Read;
    uint32_t crc = 0;
    RaisedException failure;

    // The system's error of an open that failed (-1 when unknown); 0 for any other outcome.
    LONG OpenError() const;
    // The digest the job asked for, when the file was opened and read whole.
    std::optional<digests::Digest> digest;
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
    // Waits for the next job's result. Meanwhile `progress` is told now and
    // then how many bytes all jobs together have done so far; what telling
    // it raises stays with it (ProgressFeed), apart from the result. Once
    // the work has stopped, every result is Abandoned.
    ChecksumResult TakeNext(ProgressFeed& progress);
    // The same, but when `progress` says that a stop is requested while it
    // waits, the work still going on is stopped (within a piece, an open's
    // retries cut short, a task at its next progress call) and false
    // returned, `result` untouched; false too for any job the stop
    // abandoned, and for every job once the work has stopped.
    bool TakeNextUnlessStopped(ProgressFeed& progress, ChecksumResult& result);

private:
    struct Job;
    struct Step;

    template <typename Loop>
    void StartThread(Loop loop);
    bool NextStep(Step& step);
    bool MayStart(const Job& job) const;
    bool HashBacklogFull(const Job& job) const;
    void WorkerLoop();
    void OpenFile(Step& step);
    static uint32_t ReadPiece(const Job& job, const PieceReader& file, uint64_t piece, unsigned char* buffer,
                              bool soleReader = false);
    void ChecksumPiece(Step& step);
    void HashReadyPieces(Job& job, std::unique_lock<CSlimLock>& lock);
    void PieceLetGo(Job& job, CMemoryBlock* buffer);
    void RunTask(size_t index);
    void PieceEnded(Job& job);
    void Ended(Job& job);
    void Stop();

    unsigned m_workers;
    std::vector<std::unique_ptr<CMemoryBlock>> m_buffers;
    std::vector<CMemoryBlock*> m_freeBuffers;
    std::vector<Job> m_jobs;
    size_t m_next = 0;      // the job whose result is taken next
    unsigned m_tasksRunning = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<uint64_t> m_bytesDone{0};

    CSlimLock m_lock;
    CConditionVariable m_workersWake;
    CConditionVariable m_resultReady;
    CConditionVariable m_threadStarted;
    size_t m_running = 0;
    std::vector<std::thread> m_threads;
};
