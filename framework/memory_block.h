// CMemoryBlock: a block of bytes from the framework's allocator, released on
// destruction. Allocation never yields null: it raises CMemoryException,
// unless asked with std::nothrow, when Data() is null if no block could be had.
//
// Large blocks come straight from the system, which hands them out zeroed,
// and the last large block released is kept for the next request of up to
// its size, because committing fresh pages is slow. A kept block may hold
// earlier contents, so a block's bytes are unspecified until written or
// cleared with ZeroFrom().
#pragma once

#include <windows.h>

#include <cstddef>
#include <new>

class CMemoryBlock {
public:
    explicit CMemoryBlock(size_t size);
    CMemoryBlock(size_t size, const std::nothrow_t&);
    ~CMemoryBlock();
    CMemoryBlock(const CMemoryBlock&) = delete;
    CMemoryBlock& operator=(const CMemoryBlock&) = delete;

    BYTE* Data() const { return m_data; }
    size_t Size() const { return m_size; }

    // Sets the bytes from `offset` to the end of the block to zero.
    void ZeroFrom(size_t offset);

private:
    BYTE* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
