#include "archive/file_source.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint64_t kPositionUnknown = std::numeric_limits<uint64_t>::max();
// The most one read request asks for.
constexpr size_t kLargestRequest = size_t(1) << 30;

} // namespace

BOOL FileSource::Open(const wchar_t* path, CFileException* error)
{
    m_size = 0;
    m_position = kPositionUnknown;
    if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite, error))
        return FALSE;
    m_size = m_file.GetLength();
    m_position = 0;
    return TRUE;
}

void FileSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (count == 0)
        return;
    if (m_position != offset) {
        m_position = kPositionUnknown;
        m_position = m_file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
    }
    BYTE* to = static_cast<BYTE*>(buffer);
    for (size_t left = count; left > 0;) {
        const UINT ask = static_cast<UINT>(std::min(left, kLargestRequest));
        const uint64_t before = m_position;
        m_position = kPositionUnknown;
        const UINT got = m_file.Read(to, ask);
        if (got == 0) // the file is shorter now than when it was opened
            AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF, m_file.GetFilePath());
        m_position = before + got;
        to += got;
        left -= got;
    }
}
