// The CRC-32 the console tool's workers take, on every path this processor
// has, against zlib's crc32.
#include "crc32_cases.h"

#include <gtest/gtest.h>

#include <cpuid.h>

TEST(Crc32Paths, EveryAvailablePathGivesZlibsValues)
{
    for (const Crc32Path path : {Crc32Path::Zlib, Crc32Path::Pclmul}) {
        if (!Crc32PathAvailable(path))
            continue;
        SCOPED_TRACE(Crc32PathName(path));
        EXPECT_EQ(FirstDifferenceFromZlib(path), "");
    }
}

TEST(Crc32Paths, TheFastestPathIsTheOneCpuidOffers)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool pclmul = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) && (ecx & bit_SSE4_1);
    EXPECT_EQ(Crc32PathAvailable(Crc32Path::Pclmul), pclmul);
    EXPECT_EQ(FastestCrc32Path(), pclmul ? Crc32Path::Pclmul : Crc32Path::Zlib);
    EXPECT_TRUE(Crc32PathAvailable(Crc32Path::Zlib));
}
