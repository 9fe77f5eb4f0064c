#include "framework/path_buffer.h"

#include <cwchar>

bool CPathBuffer::Compose(const wchar_t* folder, const wchar_t* tail)
{
    const size_t folderLength = wcsnlen(folder, MAX_PATH);
    const size_t tailLength = wcsnlen(tail, MAX_PATH);
    if (folderLength + 1 + tailLength >= MAX_PATH) {
        m_path[0] = L'\0';
        return false;
    }
    wmemcpy(m_path, folder, folderLength);
    m_path[folderLength] = L'\\';
    wmemcpy(m_path + folderLength + 1, tail, tailLength);
    m_path[folderLength + 1 + tailLength] = L'\0';
    return true;
}
