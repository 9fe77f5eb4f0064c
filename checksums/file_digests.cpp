#include "checksums/file_digests.h"

#include "checksums/checksum_open.h"
#include "crc/crc32_clmul.h"
#include "digest/digest_hasher.h"
#include "framework/exceptions.h"

#include <future>
#include <memory>
#include <vector>

namespace {

constexpr UINT kPiece = 4u << 20;

} // namespace

bool ReadFileDigests(const CString& path, FileDigests& result,
                     const std::function<void(uint64_t done, uint64_t total)>& progress,
                     const std::function<bool()>& stopping)
{
    CFile file;
    CFileException openError;
    if (!OpenForChecksum(file, path, CFile::modeRead | CFile::shareDenyWrite | CFile::osAnyLength, openError, stopping)) {
        if (stopping())
            return false;
        AfxThrowFileException(openError.m_cause, openError.m_lOsError, openError.m_strFileName);
    }
    const uint64_t total = file.GetLength();
    progress(0, total);
    std::array<std::unique_ptr<DigestHasher>, kFileDigestCount> hashers;
    for (size_t at = 0; at < kFileDigestCount; ++at)
        hashers[at] = std::make_unique<DigestHasher>(static_cast<digests::Algorithm>(at));
    const size_t firstBeside = static_cast<size_t>(digests::Algorithm::Sha384);
    std::vector<unsigned char> piece(kPiece);
    uint32_t crc = 0;
    uint64_t done = 0;
    for (;;) {
        if (stopping())
            return false;
        const UINT read = file.Read(piece.data(), kPiece);
        if (read == 0)
            break;
        const unsigned char* bytes = piece.data();
        std::future<void> beside = std::async(std::launch::async, [&] {
            for (size_t at = firstBeside; at < kFileDigestCount; ++at)
                hashers[at]->Update(bytes, read);
        });
        try {
            crc = Crc32Update(crc, bytes, read);
            for (size_t at = 0; at < firstBeside; ++at)
                hashers[at]->Update(bytes, read);
        } catch (...) {
            beside.wait();
            throw;
        }
        beside.get();
        done += read;
        progress(done, total);
    }
    result.size = done;
    result.crc = crc;
    for (size_t at = 0; at < kFileDigestCount; ++at)
        result.digests[at] = hashers[at]->Finish();
    return true;
}
