// RawInflater: zlib's inflate state for a raw deflate stream (as ZIP stores
// them, without zlib's header), released on destruction.
#pragma once

#include <zlib.h>

class RawInflater {
public:
    // Raises the platform's out-of-memory error when zlib cannot have its state.
    RawInflater();
    ~RawInflater();
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    z_stream& Stream() { return m_stream; }

private:
    z_stream m_stream{};
};
