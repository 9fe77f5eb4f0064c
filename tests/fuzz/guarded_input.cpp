/*
 * Keeps one block of writable pages with a no-access page behind it and reuses it from input to
 * input. Place asks Reserve for a new block only when an input does not fit.
 */
#include "guarded_input.h"

#include <cstring>
#include <stdexcept>

namespace {

size_t PageSize()
{
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwPageSize;
}

} // namespace

GuardedInput::~GuardedInput()
{
    if (m_base)
        ::VirtualFree(m_base, 0, MEM_RELEASE);
}

void GuardedInput::Reserve(size_t readable)
{
    if (m_base)
        ::VirtualFree(m_base, 0, MEM_RELEASE);
    const size_t page = PageSize();
    // Protection works on whole pages: with pages of 4096 bytes, 5000 bytes round up to 8192.
    m_readable = (readable + page - 1) / page * page;
    if (m_readable == 0)
        m_readable = page;
    m_base = static_cast<BYTE*>(::VirtualAlloc(nullptr, m_readable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous = 0;
    if (m_base == nullptr || !::VirtualProtect(m_base + m_readable, page, PAGE_NOACCESS, &previous))
        throw std::runtime_error("cannot set up a guard page");
}

const void* GuardedInput::Place(const std::string& bytes)
{
    if (m_base == nullptr || bytes.size() > m_readable)
        Reserve(bytes.size());
    // An empty input gives the no-access page's own address.
    BYTE* start = m_base + m_readable - bytes.size();
    if (!bytes.empty())
        std::memcpy(start, bytes.data(), bytes.size());
    return start;
}
