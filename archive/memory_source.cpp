#include "archive/memory_source.h"

#include "framework/exceptions.h"

#include <cstring>

void MemorySource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (offset > m_size || count > m_size - offset) {
        m_readOutside = true;
        AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF);
    }
    if (count > 0)
        std::memcpy(buffer, m_data + offset, count);
    m_bytesRead += count;
}
