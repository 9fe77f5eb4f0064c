#include "archive/file_source.h"

#include <algorithm>

namespace {

// The most one read request asks for.
constexpr size_t kLargestRequest = size_t(1) << 30;

} // namespace

BOOL FileSource::Open(const wchar_t* path, CFileException* error)
{
    m_size = 0;
    if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::osAnyLength, error))
        return FALSE;
    m_size = m_file.GetLength();
    return TRUE;
}

void FileSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    BYTE* to = static_cast<BYTE*>(buffer);
    for (size_t left = count; left > 0;) {
        const UINT ask = static_cast<UINT>(std::min(left, kLargestRequest));
        const UINT got = m_file.ReadAt(offset, to, ask);
        if (got == 0) // the file is shorter now than when it was opened
            AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF, m_file.GetFilePath());
        offset += got;
        to += got;
        left -= got;
    }
}
