#include "archive/source_window.h"

#include <algorithm>

SourceWindow::SourceWindow(ByteSource& source, size_t capacity) : m_source(source), m_block(capacity) {}

const unsigned char* SourceWindow::Bytes(uint64_t offset, size_t count, size_t readAhead)
{
    if (offset >= m_start && offset - m_start <= m_filled && count <= m_filled - (offset - m_start))
        return m_block.Data() + (offset - m_start);
    const uint64_t available = m_source.Size() - offset;
    const size_t want = std::min(std::max(count, readAhead), m_block.Size());
    m_filled = 0;
    m_start = offset;
    const size_t fill = static_cast<size_t>(std::min<uint64_t>(want, available));
    m_source.ReadAt(offset, m_block.Data(), fill);
    m_filled = fill;
    return m_block.Data();
}
