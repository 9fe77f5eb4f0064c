// CRC-32 at memory speed: the same values as zlib's crc32, taken by folding
// with carry-less multiplication (VPCLMULQDQ on 512-bit registers, else
// PCLMULQDQ) where the processor has it, and by zlib's crc32 where it has
// not. The choice is made once, at run time.
#pragma once

#include <cstddef>
#include <cstdint>

// The ways a CRC-32 can be taken.
enum class Crc32Path {
    Zlib,   // zlib's crc32, table-driven: every x86 processor
    Pclmul, // folding 64 bytes at a time with PCLMULQDQ (and SSE4.1)
    Vpclmul, // folding 256 bytes at a time with VPCLMULQDQ on 512-bit registers (AVX-512F), the rest as Pclmul
};

// Whether this processor (and its system) can take `path`.
bool Crc32PathAvailable(Crc32Path path);
// The fastest path available: chosen by CPUID once, on the first call.
Crc32Path FastestCrc32Path();
// "zlib", "pclmul", "vpclmul".
const char* Crc32PathName(Crc32Path path);

// What zlib's crc32(crc, data, length) returns: the CRC-32 `crc` of the
// bytes so far carried on over `length` more (start with 0). A null `data`
// gives 0, as zlib's does. Taken on the fastest path.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
// The same on `path`, which must be available.
uint32_t Crc32UpdateOn(Crc32Path path, uint32_t crc, const void* data, size_t length);
