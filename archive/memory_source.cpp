#include "archive/memory_source.h"

#include <cstring>

void MemorySource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (offset > m_size || count > m_size - offset) {
        m_readOutside = true;
        throw ReadOutsideSource();
    }
    if (count > 0)
        std::memcpy(buffer, m_data + offset, count);
    m_bytesRead += count;
}
