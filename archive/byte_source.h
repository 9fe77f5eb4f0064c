// ByteSource: random access to the bytes of an archive, wherever they are
// kept (a file on disk, a buffer in memory).
#pragma once

#include <cstddef>
#include <cstdint>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly `count` bytes at `offset`; raises CFileException* on a
    // read error (the framework's exception, as CFile::Read does). Never
    // asked for bytes outside [0, Size()).
    virtual void ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};
