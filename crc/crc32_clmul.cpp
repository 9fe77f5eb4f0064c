#include "crc/crc32_clmul.h"

#include <zlib.h>

#include <cpuid.h>
#include <immintrin.h>

namespace {

// Printed by crc/crc32_constants.py; the tests hold this file against
// what it prints.
// x^(512+32), x^(512-32): four lanes onto the next four
alignas(16) constexpr uint64_t kFold512[2] = {0x0154442bd4, 0x01c6e41596};
// x^(128+32), x^(128-32): one lane onto the next
alignas(16) constexpr uint64_t kFold128[2] = {0x01751997d0, 0x00ccaa009e};
// x^64: 96 bits to 64
alignas(16) constexpr uint64_t kFold64[2] = {0x0163cd6124, 0x0000000000};
// P' and floor(x^64 / P)': 64 bits to 32
alignas(16) constexpr uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

// Folding needs at least four lanes of 16 bytes; shorter runs go to zlib.
constexpr size_t kLane = 16;
constexpr size_t kFoldedAtLeast = 4 * kLane;

#define QF_CLMUL __attribute__((target("pclmul,sse4.1")))
// A 32-bit Windows thread's stack is aligned to 4 bytes only: the function
// that may spill 16-byte vectors aligns its own frame.
#if defined(__i386__)
#define QF_ENTRY __attribute__((force_align_arg_pointer, noinline))
#else
#define QF_ENTRY __attribute__((noinline))
#endif
#define QF_INLINE inline __attribute__((always_inline))

QF_CLMUL QF_INLINE __m128i Load(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

QF_CLMUL QF_INLINE __m128i Constants(const uint64_t (&pair)[2])
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(pair));
}

// `lane` multiplied over the folding distance that `k` stands for, added to `next`.
QF_CLMUL QF_INLINE __m128i Fold(__m128i lane, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)),
                         next);
}

// The register (the CRC before its final complement) over `length` bytes,
// at least 64 and a multiple of 16.
QF_CLMUL QF_ENTRY uint32_t FoldedCrc(uint32_t reg, const unsigned char* at, size_t length)
{
    __m128i x1 = _mm_xor_si128(Load(at), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x2 = Load(at + 16);
    __m128i x3 = Load(at + 32);
    __m128i x4 = Load(at + 48);
    at += 64;
    length -= 64;

    const __m128i k512 = Constants(kFold512);
    for (; length >= 64; at += 64, length -= 64) {
        x1 = Fold(x1, k512, Load(at));
        x2 = Fold(x2, k512, Load(at + 16));
        x3 = Fold(x3, k512, Load(at + 32));
        x4 = Fold(x4, k512, Load(at + 48));
    }

    const __m128i k128 = Constants(kFold128);
    x1 = Fold(x1, k128, x2);
    x1 = Fold(x1, k128, x3);
    x1 = Fold(x1, k128, x4);
    for (; length >= 16; at += 16, length -= 16)
        x1 = Fold(x1, k128, Load(at));

    // 128 bits to 64.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x0 = _mm_clmulepi64_si128(x1, k128, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x0);
    x0 = _mm_srli_si128(x1, 4);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), Constants(kFold64), 0x00);
    x1 = _mm_xor_si128(x1, x0);

    // Barrett's reduction to 32 bits.
    const __m128i barrett = Constants(kBarrett);
    x0 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    x0 = _mm_clmulepi64_si128(_mm_and_si128(x0, low32), barrett, 0x00);
    x1 = _mm_xor_si128(x1, x0);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool ProcessorHasPclmul()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx & bit_PCLMUL) != 0 && (ecx & bit_SSE4_1) != 0;
}

uint32_t Zlib(uint32_t crc, const unsigned char* at, size_t length)
{
    return static_cast<uint32_t>(crc32_z(crc, at, length));
}

} // namespace

bool Crc32PathAvailable(Crc32Path path)
{
    static const bool pclmul = ProcessorHasPclmul();
    return path == Crc32Path::Zlib || (path == Crc32Path::Pclmul && pclmul);
}

Crc32Path FastestCrc32Path()
{
    static const Crc32Path fastest = Crc32PathAvailable(Crc32Path::Pclmul) ? Crc32Path::Pclmul : Crc32Path::Zlib;
    return fastest;
}

const char* Crc32PathName(Crc32Path path)
{
    return path == Crc32Path::Pclmul ? "pclmul" : "zlib";
}

uint32_t Crc32UpdateOn(Crc32Path path, uint32_t crc, const void* data, size_t length)
{
    const unsigned char* at = static_cast<const unsigned char*>(data);
    if (at == nullptr)
        return 0;
    if (path == Crc32Path::Zlib || length < kFoldedAtLeast)
        return Zlib(crc, at, length);
    const size_t folded = length & ~(kLane - 1);
    crc = ~FoldedCrc(~crc, at, folded);
    return Zlib(crc, at + folded, length - folded);
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length)
{
    return Crc32UpdateOn(FastestCrc32Path(), crc, data, length);
}
