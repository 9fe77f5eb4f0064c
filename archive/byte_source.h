// ByteSource: random access to the bytes of an archive, wherever they are
// kept (a file on disk, a buffer in memory).
#pragma once

#include <cstddef>
#include <cstdint>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly `count` bytes at `offset`; raises the source's own error
    // on a read error (FileSource, the programs' adapter, the framework's
    // CFileException* with the path, as CFile::Read does). The readers let it
    // pass untouched. Never asked for bytes outside [0, Size()).
    virtual void ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};
