#include "framework/memory_block.h"

#include "framework/exceptions.h"

#include <cstring>
#include <mutex>

namespace {

// Blocks from this size up are taken from the system's page allocator.
constexpr size_t kLargeBlock = size_t(1) << 20;
// The largest released block kept for reuse.
constexpr size_t kMaxKeptBlock = size_t(64) << 20;

struct KeptBlock {
    BYTE* data = nullptr;
    size_t capacity = 0;

    ~KeptBlock()
    {
        if (data)
            ::VirtualFree(data, 0, MEM_RELEASE);
    }
};

// Threads that check files at once share the kept block under this lock.
KeptBlock g_kept;
std::mutex g_keptLock;

BYTE* AllocateLarge(size_t size, size_t& capacity)
{
    const std::lock_guard<std::mutex> hold(g_keptLock);
    if (g_kept.data && g_kept.capacity >= size) {
        BYTE* data = g_kept.data;
        capacity = g_kept.capacity;
        g_kept.data = nullptr;
        g_kept.capacity = 0;
        return data;
    }
    if (g_kept.data) { // too small for this request: give it back first
        ::VirtualFree(g_kept.data, 0, MEM_RELEASE);
        g_kept.data = nullptr;
        g_kept.capacity = 0;
    }
    capacity = size;
    return static_cast<BYTE*>(::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

void ReleaseLarge(BYTE* data, size_t capacity)
{
    const std::lock_guard<std::mutex> hold(g_keptLock);
    if (capacity <= kMaxKeptBlock && (g_kept.data == nullptr || g_kept.capacity < capacity)) {
        if (g_kept.data)
            ::VirtualFree(g_kept.data, 0, MEM_RELEASE);
        g_kept.data = data;
        g_kept.capacity = capacity;
        return;
    }
    ::VirtualFree(data, 0, MEM_RELEASE);
}

} // namespace

CMemoryBlock::CMemoryBlock(size_t size, const std::nothrow_t&) : m_size(size)
{
    if (size >= kLargeBlock)
        m_data = AllocateLarge(size, m_capacity);
    else
        m_data = static_cast<BYTE*>(::HeapAlloc(::GetProcessHeap(), 0, size ? size : 1));
    if (m_data == nullptr) {
        m_size = 0;
        m_capacity = 0;
    }
}

CMemoryBlock::CMemoryBlock(size_t size) : CMemoryBlock(size, std::nothrow)
{
    if (m_data == nullptr)
        AfxThrowMemoryException();
}

CMemoryBlock::~CMemoryBlock()
{
    if (m_data == nullptr)
        return;
    if (m_capacity)
        ReleaseLarge(m_data, m_capacity);
    else
        ::HeapFree(::GetProcessHeap(), 0, m_data);
}

void CMemoryBlock::ZeroFrom(size_t offset)
{
    if (offset < m_size)
        std::memset(m_data + offset, 0, m_size - offset);
}
