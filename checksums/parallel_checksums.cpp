#include "checksums/parallel_checksums.h"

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
        ForEachSelectedFile(folder, fileType, Reach(), [&](const WIN32_FIND_DATAW& file) {
            files.emplace_back(file.cFileName, ListedSize(file));
            jobs.emplace_back().path = folder + L"\\" + file.cFileName;
        });
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    ChecksumWorkers workers(m_workers);
    workers.Start(std::move(jobs));
    const std::function<void(uint64_t)> onBytes = [&](uint64_t bytes) {
        if (observer)
            observer->OnBytesRead(bytes);
    };
    for (const auto& [name, size] : files) {
        if (observer)
            observer->OnFileStarted(name.c_str(), size);
        ChecksumResult result = workers.TakeNext(onBytes);
        if (result.failure)
            throw result.failure.release();
        taken(name.c_str(), result.crc);
        if (observer && result.openError != 0)
            observer->OnFileNotOpened(name.c_str(), result.openError);
    }
}
