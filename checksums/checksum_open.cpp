#include "checksums/checksum_open.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The waits before each further try. A scanner or indexer lets go within
// tens of milliseconds, so the first tries come quickly; a process that
// closes its output late gets up to 2 s. A file held for longer costs no
// more than that.
constexpr std::chrono::milliseconds kRetryWaits[] = {
    std::chrono::milliseconds(15),  std::chrono::milliseconds(30),  std::chrono::milliseconds(60),
    std::chrono::milliseconds(120), std::chrono::milliseconds(250), std::chrono::milliseconds(500),
    std::chrono::milliseconds(1000),
};
// Stopping is noticed within this while waiting.
constexpr std::chrono::milliseconds kStopCheck(20);

bool HeldByAnother(const CFileException& openError)
{
    return openError.m_lOsError == ERROR_SHARING_VIOLATION || openError.m_lOsError == ERROR_LOCK_VIOLATION;
}

// False when `stopping` said so before the wait was over.
bool Wait(std::chrono::milliseconds wait, const std::function<bool()>& stopping)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
        if (stopping && stopping())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kStopCheck));
    }
    return true;
}

} // namespace

bool OpenForChecksum(CFile& file, const FilePath& path, UINT flags, CFileException& openError,
                     const std::function<bool()>& stopping)
{
    if (file.Open(path, flags, &openError))
        return true;
    for (const std::chrono::milliseconds wait : kRetryWaits) {
        if (!HeldByAnother(openError) || !Wait(wait, stopping))
            return false;
        if (file.Open(path, flags, &openError))
            return true;
    }
    return false;
}
