#include "framework/shell_drop.h"

std::vector<CString> CDroppedFiles::Paths() const
{
    std::vector<CString> paths;
    const UINT count = ::DragQueryFileW(m_drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT at = 0; at < count; ++at) {
        const UINT length = ::DragQueryFileW(m_drop, at, nullptr, 0);
        std::wstring path(static_cast<size_t>(length) + 1, L'\0');
        const UINT copied = ::DragQueryFileW(m_drop, at, path.data(), length + 1);
        path.resize(copied);
        paths.emplace_back(std::move(path));
    }
    return paths;
}
