#include "archive/signature_scan.h"

#include "archive/zip_records.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kSignatureSize = 4;

} // namespace

uint64_t FindSignature(SourceWindow& window, uint64_t from, uint64_t length, std::initializer_list<uint32_t> signatures)
{
    // Pieces overlap by three bytes, so that a signature across two is seen.
    for (uint64_t done = 0; length - done >= kSignatureSize;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(length - done, window.Capacity()));
        const unsigned char* bytes = window.Bytes(from + done, count, count);
        // Every signature begins with "PK".
        for (const unsigned char* at = bytes; count - static_cast<size_t>(at - bytes) >= kSignatureSize; ++at) {
            at = static_cast<const unsigned char*>(std::memchr(at, 'P', count - kSignatureSize + 1 - (at - bytes)));
            if (at == nullptr)
                break;
            const uint32_t value = zip::Le32(at);
            if (std::find(signatures.begin(), signatures.end(), value) != signatures.end())
                return done + static_cast<uint64_t>(at - bytes);
        }
        if (done + count == length)
            break;
        done += count - (kSignatureSize - 1);
    }
    return length;
}
