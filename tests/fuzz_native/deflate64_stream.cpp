// A Deflate64 stream alone, decoded by Deflate64Inflater twice: once with
// the packed data in one piece and the largest output pieces, once cut as
// the input's first byte says (packed pieces of 1 to 32 bytes, output asked
// for in pieces of 1 byte to the largest). Both must give the same contents,
// the same verdict and, once the stream has ended, the same unused input;
// no call may hand out more than it was asked for. The custom mutator flips
// bits where they change the most: the block header, the code lengths.
#include "archive/deflate64_inflater.h"
#include "archive_mutations.h"
#include "property.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Contents past this are not decoded (a few bytes may stand for gigabytes):
// more than one of the decoder's pieces, so that its window slides.
constexpr uint64_t kMostContents = Deflate64Inflater::kLargestPiece + (uint64_t(64) << 10);
constexpr size_t kAsks[8] = {1, 7, 258, 4096, 65535, 65537, 100000, Deflate64Inflater::kLargestPiece};

struct Decoded {
    Deflate64Inflater::Result result = Deflate64Inflater::Result::Full;
    uint64_t length = 0;
    uLong crc = crc32(0, Z_NULL, 0);
    uint64_t used = 0; // once the stream has ended: the packed bytes it took
};

std::string Describe(const Decoded& decoded)
{
    return "result " + std::to_string(static_cast<int>(decoded.result)) + ", " + std::to_string(decoded.length) +
           " bytes, CRC-32 " + std::to_string(decoded.crc) + ", " + std::to_string(decoded.used) + " packed bytes used";
}

Decoded Decode(const uint8_t* stream, size_t size, size_t inputPiece, size_t ask, std::string& failure)
{
    size_t given = 0;
    Deflate64Inflater inflater([&](const unsigned char*& bytes) -> size_t {
        const size_t piece = std::min(inputPiece, size - given);
        bytes = stream + given;
        given += piece;
        return piece;
    });
    Decoded decoded;
    while (decoded.length < kMostContents) {
        const size_t limit = static_cast<size_t>(std::min<uint64_t>(ask, kMostContents - decoded.length));
        const unsigned char* out = nullptr;
        size_t count = 0;
        decoded.result = inflater.Inflate(limit, out, count);
        if (count > limit) {
            failure = "handed out " + std::to_string(count) + " bytes when asked for " + std::to_string(limit);
            return decoded;
        }
        if (count > 0)
            decoded.crc = crc32(decoded.crc, out, static_cast<uInt>(count));
        decoded.length += count;
        if (decoded.result == Deflate64Inflater::Result::Full && count != limit) {
            failure = "said full after " + std::to_string(count) + " of " + std::to_string(limit) + " bytes";
            return decoded;
        }
        if (decoded.result != Deflate64Inflater::Result::Full)
            break;
    }
    if (decoded.result == Deflate64Inflater::Result::End) {
        const uint64_t unused = inflater.UnusedInput();
        if (unused > given)
            failure = std::to_string(unused) + " bytes unused of " + std::to_string(given) + " given";
        else
            decoded.used = given - unused;
    }
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t cut = data[0];
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;
    std::string failure;
    const Decoded whole = Decode(stream, length, length, Deflate64Inflater::kLargestPiece, failure);
    RequireHolds(failure);
    const Decoded pieces = Decode(stream, length, 1 + (cut & 0x1F), kAsks[cut >> 5], failure);
    RequireHolds(failure);
    const bool same = whole.result == pieces.result && whole.length == pieces.length && whole.crc == pieces.crc &&
                      whole.used == pieces.used;
    if (!same)
        RequireHolds("decoded whole: " + Describe(whole) + "; in pieces: " + Describe(pieces));
    return 0;
}

#ifndef QUILLFEN_NO_CUSTOM_MUTATOR
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    if (seed % 2 == 0 || size < 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    static ArchiveMutator mutator({}, 0);
    std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    mutator.MutateDeflate64Stream(stream, seed);
    std::memcpy(data + 1, stream.data(), stream.size());
    return size;
}
#endif
