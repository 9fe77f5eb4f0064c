#include "release/release_files.h"

#include <new>
#include <utility>

FileVerdict VerdictOfReading(const ManifestEntry& entry, ChecksumResult result)
{
    FileVerdict verdict;
    switch (result.outcome) {
    case ChecksumResult::Outcome::Read:
        verdict.actual = result.crc;
        verdict.verdict = result.crc == entry.checksum ? Verdict::Matching : Verdict::Changed;
        return verdict;
    case ChecksumResult::Outcome::NotOpened:
        if (result.OpenError() == ERROR_FILE_NOT_FOUND || result.OpenError() == ERROR_PATH_NOT_FOUND) {
            verdict.verdict = Verdict::Missing;
            return verdict;
        }
        break;
    case ChecksumResult::Outcome::Failed:
        break;
    }
    verdict.verdict = Verdict::Unreadable;
    verdict.failure = std::move(result.failure);
    return verdict;
}

RaisedException FileFailure(int cause, LONG osError, const wchar_t* path)
{
    try {
        return RaisedException(new CFileException(cause, osError, path));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}
