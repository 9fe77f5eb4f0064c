// One digest (MD5, SHA-1, SHA-256, SHA-384, SHA-512) taken over bytes handed
// in order, through libgcrypt in every build (digest_hasher_gcrypt.cpp; it
// takes the processor's SHA instructions, which Wine's CNG does not). A
// digest cannot be joined from pieces taken apart, as CRC-32s can: a file's
// bytes go through one hasher in order.
#pragma once

#include "formats/digest_algorithm.h"

#include <cstddef>
#include <memory>

class DigestHasher {
public:
    // Raises the system's out-of-memory error (RaiseOutOfMemory) when no
    // hash can be had.
    explicit DigestHasher(digests::Algorithm algorithm);
    ~DigestHasher();
    DigestHasher(const DigestHasher&) = delete;
    DigestHasher& operator=(const DigestHasher&) = delete;

    digests::Algorithm GetAlgorithm() const { return m_algorithm; }
    // Hashes the next `length` bytes.
    void Update(const unsigned char* data, size_t length);
    // The digest of every byte handed in; the hasher is then done with.
    digests::Digest Finish();

private:
    struct State;
    digests::Algorithm m_algorithm;
    std::unique_ptr<State> m_state;
};
