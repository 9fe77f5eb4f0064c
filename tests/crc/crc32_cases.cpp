#include "crc32_cases.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Lengths from 0 to this, at every alignment of a 16-byte lane.
constexpr size_t kEveryLengthUpTo = 4096;
constexpr size_t kAlignments = 16;

std::vector<unsigned char> RandomBytes(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(length);
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random());
    return bytes;
}

uint32_t ZlibCrc(uint32_t crc, const unsigned char* data, size_t length)
{
    return static_cast<uint32_t>(crc32_z(crc, data, length));
}

std::string Difference(const char* what, size_t a, size_t b, uint32_t zlib, uint32_t got)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s (%zu, %zu): zlib 0x%08x, this path 0x%08x", what, a, b,
                  static_cast<unsigned>(zlib), static_cast<unsigned>(got));
    return text;
}

} // namespace

std::string FirstDifferenceFromZlib(Crc32Path path)
{
    // The standard check value, and no bytes at all.
    const unsigned char check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    if (Crc32UpdateOn(path, 0, check, sizeof check) != 0xCBF43926u)
        return Difference("\"123456789\"", 9, 0, 0xCBF43926u, Crc32UpdateOn(path, 0, check, sizeof check));
    if (Crc32UpdateOn(path, 0, nullptr, 100) != 0 || Crc32UpdateOn(path, 0x1234, check, 0) != 0x1234)
        return "a null buffer must give 0, no bytes the CRC given";

    // Every length at every alignment, from a running CRC of 0 and of another value.
    const std::vector<unsigned char> bytes = RandomBytes(kEveryLengthUpTo + kAlignments, 31);
    for (size_t align = 0; align < kAlignments; ++align)
        for (size_t length = 0; length <= kEveryLengthUpTo; ++length) {
            const uint32_t start = length % 3 == 0 ? 0 : static_cast<uint32_t>(length * 0x9E3779B9u);
            const uint32_t zlib = ZlibCrc(start, bytes.data() + align, length);
            const uint32_t got = Crc32UpdateOn(path, start, bytes.data() + align, length);
            if (got != zlib)
                return Difference("alignment, length", align, length, zlib, got);
        }

    // Bytes that stress the folding: all zeros, all ones.
    for (const unsigned char fill : {0x00, 0xFF}) {
        const std::vector<unsigned char> same(100003, fill);
        const uint32_t zlib = ZlibCrc(0, same.data(), same.size());
        const uint32_t got = Crc32UpdateOn(path, 0, same.data(), same.size());
        if (got != zlib)
            return Difference("filled with", fill, same.size(), zlib, got);
    }

    // A large buffer, whole and carried on across uneven cuts; its pieces
    // joined with zlib's crc32_combine, as the workers join a file's pieces.
    const std::vector<unsigned char> large = RandomBytes((size_t(64) << 20) + 13, 7);
    const uint32_t whole = ZlibCrc(0, large.data(), large.size());
    const uint32_t got = Crc32UpdateOn(path, 0, large.data(), large.size());
    if (got != whole)
        return Difference("large buffer", large.size(), 0, whole, got);
    std::mt19937 random(5);
    for (int round = 0; round < 4; ++round) {
        uint32_t carried = 0;
        uLong joined = 0;
        bool first = true;
        for (size_t at = 0; at < large.size();) {
            const size_t piece = std::min<size_t>(large.size() - at, random() % (round < 2 ? 5000 : (3u << 20)));
            carried = Crc32UpdateOn(path, carried, large.data() + at, piece);
            const uint32_t alone = Crc32UpdateOn(path, 0, large.data() + at, piece);
            joined = first ? alone : crc32_combine(joined, alone, static_cast<z_off_t>(piece));
            first = false;
            at += piece;
        }
        if (carried != whole)
            return Difference("carried on over pieces, round", static_cast<size_t>(round), 0, whole, carried);
        if (static_cast<uint32_t>(joined) != whole)
            return Difference("pieces joined, round", static_cast<size_t>(round), 0, whole, static_cast<uint32_t>(joined));
    }
    return "";
}
