// The carry-less-multiply CRC-32 held against zlib's crc32, as a table of
// cases that both the x86_64 tests and the 32-bit check program run.
#pragma once

#include "crc/crc32_clmul.h"

#include <string>

// Every path there is, available here or not.
constexpr Crc32Path kCrc32Paths[] = {Crc32Path::Zlib, Crc32Path::Pclmul, Crc32Path::Vpclmul};

// Runs every case on `path`; returns what the first differing case was and
// gave, or "" when all gave zlib's values.
std::string FirstDifferenceFromZlib(Crc32Path path);
