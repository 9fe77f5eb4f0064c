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
    case ChecksumResult::Outcome::Abandoned: // never read whole: nothing to compare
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

bool ReleaseFiles::Refused() const
{
    return false;
}

void ReleaseFiles::WantDigests(std::vector<std::optional<digests::Algorithm>> wanted)
{
    m_digestsWanted = std::move(wanted);
    try {
        m_digestsFound.assign(m_digestsWanted.size(), std::nullopt);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

void ReleaseFiles::ExpectDigests(std::vector<digests::Digest> expected)
{
    std::vector<std::optional<digests::Algorithm>> wanted;
    try {
        wanted.reserve(expected.size());
        for (const digests::Digest& digest : expected)
            wanted.push_back(digest.algorithm);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    m_digestsExpected = std::move(expected);
    WantDigests(std::move(wanted));
}

std::optional<digests::Algorithm> ReleaseFiles::DigestWanted(size_t index) const
{
    return index < m_digestsWanted.size() ? m_digestsWanted[index] : std::nullopt;
}

const digests::Digest* ReleaseFiles::DigestExpected(size_t index) const
{
    return index < m_digestsExpected.size() ? &m_digestsExpected[index] : nullptr;
}

void ReleaseFiles::KeepDigest(size_t index, const digests::Digest& digest)
{
    if (index < m_digestsFound.size())
        m_digestsFound[index] = digest;
}

const digests::Digest* ReleaseFiles::DigestFound(size_t index) const
{
    return index < m_digestsFound.size() && m_digestsFound[index] ? &*m_digestsFound[index] : nullptr;
}
