// SourceWindow: one block of a source's bytes kept in memory, so that the
// many small records of an archive that lie near each other cost one read.
#pragma once

#include "archive/byte_source.h"
#include "formats/platform.h"

class SourceWindow {
public:
    SourceWindow(ByteSource& source, size_t capacity);

    size_t Capacity() const { return m_block.Size(); }

    // The `count` bytes at `offset`, valid until the next call. The caller
    // has made sure that they lie inside the source and that `count` is at
    // most the capacity. When they are not in the window, it is filled anew
    // from `offset` with `readAhead` bytes (at least `count`, at most the
    // capacity and what the source holds there).
    const unsigned char* Bytes(uint64_t offset, size_t count, size_t readAhead = 0);

private:
    ByteSource& m_source;
    ByteBlock m_block;
    uint64_t m_start = 0;
    size_t m_filled = 0;
};
