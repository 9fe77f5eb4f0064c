#include "manifest/crc32.h"

#include <zlib.h>

uint32_t CalcCrc32(const void* data, uint32_t length)
{
    if (data == nullptr)
        return 0;
    return static_cast<uint32_t>(crc32(0, static_cast<const Bytef*>(data), length));
}
