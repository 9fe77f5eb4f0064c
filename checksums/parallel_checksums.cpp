#include "checksums/parallel_checksums.h"

#include "checksums/checksum_workers.h"
#include "manifest/folder_scan.h"

#include <new>

bool ParallelChecksums::ListFirst(const CString& folder, int fileType, GenerateObserver* observer)
{
    m_files.clear();
    uint64_t bytes = 0;
    bool listed = false;
    try {
        listed = ForEachSelectedFile(folder, fileType, Reach(), [&](const WIN32_FIND_DATAW& file) {
            m_files.emplace_back(file.cFileName, ListedSize(file));
            bytes += ListedSize(file);
        });
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    if (!listed) {
        const DWORD error = ::GetLastError();
        if (IsNoFolderError(error))
            return false;
        AfxThrowOsFileError(static_cast<LONG>(error), folder);
    }
    if (observer)
        observer->OnFilesListed(m_files.size(), bytes);
    return true;
}

void ParallelChecksums::ForEach(const CString& folder, int, GenerateObserver* observer,
                                const std::function<void(const wchar_t* name, uint32_t checksum)>& taken)
{
    std::vector<ChecksumJob> jobs;
    try {
        const FilePath path = FilePath(folder).Resolved();
        for (const auto& file : m_files)
            jobs.emplace_back().path = path.Child(file.first.c_str());
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    ChecksumWorkers workers(m_workers);
    workers.Start(std::move(jobs));
    ProgressFeed progress([&](uint64_t bytes) {
        if (observer)
            observer->OnBytesRead(bytes);
    });
    for (const auto& [name, size] : m_files) {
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
