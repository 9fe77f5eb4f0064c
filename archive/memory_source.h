// MemorySource: the bytes of an archive held in a caller's buffer (tests,
// the fuzzer). It keeps watch over what it is asked for: a request outside
// the buffer is noted and refused, never served.
#pragma once

#include "archive/byte_source.h"

#include <stdexcept>

// What a MemorySource raises when asked for bytes outside its buffer.
class ReadOutsideSource : public std::out_of_range {
public:
    ReadOutsideSource() : std::out_of_range("read outside the source") {}
};

class MemorySource : public ByteSource {
public:
    // The buffer must outlive the source and stay unchanged.
    MemorySource(const void* data, size_t size) : m_data(static_cast<const unsigned char*>(data)), m_size(size) {}

    uint64_t Size() const override { return m_size; }
    // A request that reaches outside [0, Size()) copies nothing: it is noted
    // (ReadOutside()) and raises ReadOutsideSource.
    void ReadAt(uint64_t offset, void* buffer, size_t count) override;

    bool ReadOutside() const { return m_readOutside; }
    // How many bytes have been read, counting every request.
    uint64_t BytesRead() const { return m_bytesRead; }

private:
    const unsigned char* m_data;
    size_t m_size;
    bool m_readOutside = false;
    uint64_t m_bytesRead = 0;
};
