// The CRC-32 the console tool's workers take, on every path this processor
// has, against zlib's crc32.
#include "crc32_cases.h"

#include <gtest/gtest.h>

#include <cpuid.h>

TEST(Crc32Paths, EveryAvailablePathGivesZlibsValues)
{
    for (const Crc32Path path : kCrc32Paths) {
        if (!Crc32PathAvailable(path))
            continue;
        SCOPED_TRACE(Crc32PathName(path));
        EXPECT_EQ(FirstDifferenceFromZlib(path), "");
    }
}

// What CPUID and XGETBV say, read here on their own.
TEST(Crc32Paths, TheFastestPathIsTheOneCpuidOffers)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool pclmul = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) && (ecx & bit_SSE4_1);
    const bool osxsave = pclmul && (ecx & bit_OSXSAVE);
    bool wide = false;
    if (osxsave && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX512F) && (ecx & bit_VPCLMULQDQ)) {
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        wide = (low & 0xE6) == 0xE6; // SSE, AVX, opmask, the 512-bit registers' upper parts
    }
    EXPECT_TRUE(Crc32PathAvailable(Crc32Path::Zlib));
    EXPECT_EQ(Crc32PathAvailable(Crc32Path::Pclmul), pclmul);
    EXPECT_EQ(Crc32PathAvailable(Crc32Path::Vpclmul), wide);
    EXPECT_EQ(FastestCrc32Path(), wide ? Crc32Path::Vpclmul : pclmul ? Crc32Path::Pclmul : Crc32Path::Zlib);
}
