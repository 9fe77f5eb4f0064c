#include "crc/crc32_clmul.h"

#include <zlib.h>

#include <cpuid.h>
#include <immintrin.h>

namespace {

// Printed by crc/crc32_constants.py; the tests hold this file against
// what it prints.
// x^(2048+32), x^(2048-32): four 512-bit registers onto the next four
alignas(16) constexpr uint64_t kFold2048[2] = {0x011542778a, 0x01322d1430};
// x^(512+32), x^(512-32): four lanes onto the next four
alignas(16) constexpr uint64_t kFold512[2] = {0x0154442bd4, 0x01c6e41596};
// x^(128+32), x^(128-32): one lane onto the next
alignas(16) constexpr uint64_t kFold128[2] = {0x01751997d0, 0x00ccaa009e};
// x^64: 96 bits to 64
alignas(16) constexpr uint64_t kFold64[2] = {0x0163cd6124, 0x0000000000};
// P' and floor(x^64 / P)': 64 bits to 32
alignas(16) constexpr uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

// Folding needs at least four lanes of 16 bytes; shorter runs go to zlib.
// The wide folding takes four 512-bit registers at a time; shorter runs
// fold four lanes.
constexpr size_t kLane = 16;
constexpr size_t kFoldedAtLeast = 4 * kLane;
constexpr size_t kWideFoldedAtLeast = 16 * kLane;

#define QF_CLMUL __attribute__((target("pclmul,sse4.1")))
#define QF_WIDE_CLMUL __attribute__((target("pclmul,sse4.1,avx2,avx512f,vpclmulqdq")))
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

// Four lanes folded so far (x1 the earliest) carried on over `length` more
// bytes, a multiple of 16, and taken down to the 32-bit register.
QF_CLMUL QF_INLINE uint32_t FoldOn(__m128i x1, __m128i x2, __m128i x3, __m128i x4, const unsigned char* at,
                                   size_t length)
{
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

// The register (the CRC before its final complement) over `length` bytes,
// at least 64 and a multiple of 16.
QF_CLMUL QF_ENTRY uint32_t FoldedCrc(uint32_t reg, const unsigned char* at, size_t length)
{
    const __m128i x1 = _mm_xor_si128(Load(at), _mm_cvtsi32_si128(static_cast<int>(reg)));
    return FoldOn(x1, Load(at + 16), Load(at + 32), Load(at + 48), at + 64, length - 64);
}

QF_WIDE_CLMUL QF_INLINE __m512i WideLoad(const unsigned char* at)
{
    return _mm512_loadu_si512(at);
}

// Each lane of `lanes` multiplied over the distance that `k` stands for,
// added to the same lane of `next`.
QF_WIDE_CLMUL QF_INLINE __m512i WideFold(__m512i lanes, __m512i k, __m512i next)
{
    // 0x96: the three-way exclusive or.
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lanes, k, 0x00),
                                     _mm512_clmulepi64_epi128(lanes, k, 0x11), next, 0x96);
}

// A pair of constants in each of the four lanes. The masked forms here and
// in WideLane, every lane taken: the plain ones leave an undefined register
// that the compiler then warns of.
QF_WIDE_CLMUL QF_INLINE __m512i WideConstants(const uint64_t (&pair)[2])
{
    return _mm512_maskz_broadcast_i32x4(0xFFFF, Constants(pair));
}

// Lane `N` (of four, the earliest first) of a 512-bit register.
template <int N>
QF_WIDE_CLMUL QF_INLINE __m128i WideLane(__m512i lanes)
{
    return _mm512_maskz_extracti32x4_epi32(0xF, lanes, N);
}

// As FoldedCrc, over at least 256 bytes: sixteen lanes at a time in four
// 512-bit registers (VPCLMULQDQ), folded into one and carried on by FoldOn.
QF_WIDE_CLMUL QF_ENTRY uint32_t WideFoldedCrc(uint32_t reg, const unsigned char* at, size_t length)
{
    __m512i z1 = _mm512_xor_si512(WideLoad(at), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(reg))));
    __m512i z2 = WideLoad(at + 64);
    __m512i z3 = WideLoad(at + 128);
    __m512i z4 = WideLoad(at + 192);
    at += 256;
    length -= 256;

    const __m512i k2048 = WideConstants(kFold2048);
    for (; length >= 256; at += 256, length -= 256) {
        z1 = WideFold(z1, k2048, WideLoad(at));
        z2 = WideFold(z2, k2048, WideLoad(at + 64));
        z3 = WideFold(z3, k2048, WideLoad(at + 128));
        z4 = WideFold(z4, k2048, WideLoad(at + 192));
    }

    // Each register onto the next, 512 bits on: the four lanes of the last.
    const __m512i k512 = WideConstants(kFold512);
    z1 = WideFold(z1, k512, z2);
    z1 = WideFold(z1, k512, z3);
    z1 = WideFold(z1, k512, z4);
    return FoldOn(WideLane<0>(z1), WideLane<1>(z1), WideLane<2>(z1), WideLane<3>(z1), at, length);
}

bool ProcessorHasPclmul()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx & bit_PCLMUL) != 0 && (ecx & bit_SSE4_1) != 0;
}

// VPCLMULQDQ on 512-bit registers: the processor has AVX-512F and
// VPCLMULQDQ, and the system saves the registers' whole state (XCR0: SSE,
// AVX, the mask registers and the upper halves and upper sixteen of the
// 512-bit ones). The wide folding ends in the 64-byte one, so it is taken
// only where PCLMULQDQ is too.
bool ProcessorHasWideClmul()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_OSXSAVE) == 0)
        return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) || (ebx & bit_AVX512F) == 0 || (ecx & bit_VPCLMULQDQ) == 0)
        return false;
    unsigned xcr0 = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    constexpr unsigned kWideState = 0xE6;
    return (xcr0 & kWideState) == kWideState;
}

uint32_t Zlib(uint32_t crc, const unsigned char* at, size_t length)
{
    return static_cast<uint32_t>(crc32_z(crc, at, length));
}

} // namespace

bool Crc32PathAvailable(Crc32Path path)
{
    static const bool pclmul = ProcessorHasPclmul();
    static const bool wide = pclmul && ProcessorHasWideClmul();
    switch (path) {
    case Crc32Path::Zlib:
        return true;
    case Crc32Path::Pclmul:
        return pclmul;
    case Crc32Path::Vpclmul:
        return wide;
    }
    return false;
}

Crc32Path FastestCrc32Path()
{
    static const Crc32Path fastest = Crc32PathAvailable(Crc32Path::Vpclmul)  ? Crc32Path::Vpclmul
                                     : Crc32PathAvailable(Crc32Path::Pclmul) ? Crc32Path::Pclmul
                                                                             : Crc32Path::Zlib;
    return fastest;
}

const char* Crc32PathName(Crc32Path path)
{
    switch (path) {
    case Crc32Path::Zlib:
        return "zlib";
    case Crc32Path::Pclmul:
        return "pclmul";
    case Crc32Path::Vpclmul:
        return "vpclmul";
    }
    return "?";
}

uint32_t Crc32UpdateOn(Crc32Path path, uint32_t crc, const void* data, size_t length)
{
    const unsigned char* at = static_cast<const unsigned char*>(data);
    if (at == nullptr)
        return 0;
    if (path == Crc32Path::Zlib || length < kFoldedAtLeast)
        return Zlib(crc, at, length);
    const size_t folded = length & ~(kLane - 1);
    crc = path == Crc32Path::Vpclmul && folded >= kWideFoldedAtLeast ? ~WideFoldedCrc(~crc, at, folded)
                                                                      : ~FoldedCrc(~crc, at, folded);
    return Zlib(crc, at + folded, length - folded);
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length)
{
    return Crc32UpdateOn(FastestCrc32Path(), crc, data, length);
}
