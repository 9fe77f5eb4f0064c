// The hasher of every build, through libgcrypt (linked statically), which
// takes the processor's SHA instructions where it has them, on both the
// 32-bit and the 64-bit programs. Each hasher holds a handle of its own; the
// library is readied once per process.
#include "digest/digest_hasher.h"

#include "digest/gcrypt_library.h"
#include "formats/platform.h"

#include <gcrypt.h>

#include <cstring>

namespace {

int AlgorithmId(digests::Algorithm algorithm)
{
    switch (algorithm) {
    case digests::Algorithm::Md5:
        return GCRY_MD_MD5;
    case digests::Algorithm::Sha1:
        return GCRY_MD_SHA1;
    case digests::Algorithm::Sha384:
        return GCRY_MD_SHA384;
    case digests::Algorithm::Sha512:
        return GCRY_MD_SHA512;
    case digests::Algorithm::Sha256:
        break;
    }
    return GCRY_MD_SHA256;
}

} // namespace

struct DigestHasher::State {
    ~State() { gcry_md_close(handle); }
    gcry_md_hd_t handle = nullptr;
};

DigestHasher::DigestHasher(digests::Algorithm algorithm) : m_algorithm(algorithm)
{
    ReadyGcrypt();
    try {
        m_state = std::make_unique<State>();
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
    // The library fails an open only for want of memory: the algorithms are
    // built in and none is disabled.
    if (gcry_md_open(&m_state->handle, AlgorithmId(algorithm), 0) != 0)
        RaiseOutOfMemory();
}

DigestHasher::~DigestHasher() = default;

void DigestHasher::Update(const unsigned char* data, size_t length)
{
    gcry_md_write(m_state->handle, data, length);
}

digests::Digest DigestHasher::Finish()
{
    digests::Digest digest;
    digest.algorithm = m_algorithm;
    const unsigned char* result = gcry_md_read(m_state->handle, AlgorithmId(m_algorithm));
    if (result == nullptr)
        RaiseOutOfMemory();
    std::memcpy(digest.bytes.data(), result, digest.Size());
    return digest;
}
