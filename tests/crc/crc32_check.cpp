// The 32-bit build's own check of its CRC-32 paths, run under 32-bit Wine by
// the tests of the shipped programs: every path the processor offers against
// zlib's crc32. Prints the path that the workers take, then "ok" or the first
// difference; exits with 0 only when every path gave zlib's values.
//   crc32_check
#include "crc32_cases.h"

#include <cstdio>

int main()
{
    std::printf("fastest %s\n", Crc32PathName(FastestCrc32Path()));
    int status = 0;
    for (const Crc32Path path : kCrc32Paths) {
        if (!Crc32PathAvailable(path)) {
            std::printf("%s not available\n", Crc32PathName(path));
            continue;
        }
        const std::string difference = FirstDifferenceFromZlib(path);
        std::printf("%s %s\n", Crc32PathName(path), difference.empty() ? "ok" : difference.c_str());
        if (!difference.empty())
            status = 1;
    }
    return status;
}
