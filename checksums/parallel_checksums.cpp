#include "checksums/parallel_checksums.h"

#include "framework/path_buffer.h"
#include "checksums/checksum_workers.h"
#include "manifest/folder_scan.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

void ParallelChecksums::ForEach(const CString& folder, int fileType, GenerateObserver* observer,
                                const std::function<void(const wchar_t* name, uint32_t checksum)>& taken)
{
    std::vector<std::pair<std::wstring, uint64_t>> files;
    std::vector<ChecksumJob> jobs;
    try {
        ForEachSelectedFile(folder, fileType, [&](const WIN32_FIND_DATAW& file) {
            files.emplace_back(file.cFileName, ListedSize(file));
            // A path that does not fit stays empty: a file that cannot be opened.
            CPathBuffer path;
            ChecksumJob& job = jobs.emplace_back();
            if (path.Compose(folder, file.cFileName))
                job.path = path.Get();
        });
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    ChecksumWorkers workers(m_workers);
    workers.Start(std::move(jobs));
    ProgressFeed progress([&](uint64_t bytes) {
        if (observer)
            observer->OnBytesRead(bytes);
    });
    for (const auto& [name, size] : files) {
        if (observer)
            observer->OnFileStarted(name.c_str(), size);
        ChecksumResult result = workers.TakeNext(progress);
        // A file that could not be opened is written with 0, as the dialog
        // writes it; a reading that failed stops the generation here.
        if (result.outcome == ChecksumResult::Outcome::Failed)
            throw result.failure.release();
        taken(name.c_str(), result.crc);
        if (observer && result.outcome == ChecksumResult::Outcome::NotOpened)
            observer->OnFileNotOpened(name.c_str(), result.OpenError());
        // The entry stands; a failure of the progress display stops the
        // generation after it.
        progress.RaiseIfFailed();
    }
}
