// The hasher of the native build, through OpenSSL's libcrypto (EVP).
#include "digest/digest_hasher.h"

#include "formats/platform.h"

#include <openssl/evp.h>

namespace {

const EVP_MD* Method(digests::Algorithm algorithm)
{
    switch (algorithm) {
    case digests::Algorithm::Md5:
        return EVP_md5();
    case digests::Algorithm::Sha1:
        return EVP_sha1();
    case digests::Algorithm::Sha384:
        return EVP_sha384();
    case digests::Algorithm::Sha512:
        return EVP_sha512();
    case digests::Algorithm::Sha256:
        break;
    }
    return EVP_sha256();
}

} // namespace

struct DigestHasher::State {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context;
};

DigestHasher::DigestHasher(digests::Algorithm algorithm) : m_algorithm(algorithm), m_state(std::make_unique<State>())
{
    m_state->context.reset(EVP_MD_CTX_new());
    if (!m_state->context || EVP_DigestInit_ex(m_state->context.get(), Method(algorithm), nullptr) != 1)
        RaiseOutOfMemory();
}

DigestHasher::~DigestHasher() = default;

void DigestHasher::Update(const unsigned char* data, size_t length)
{
    if (length != 0 && EVP_DigestUpdate(m_state->context.get(), data, length) != 1)
        RaiseOutOfMemory();
}

digests::Digest DigestHasher::Finish()
{
    digests::Digest digest;
    digest.algorithm = m_algorithm;
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_state->context.get(), digest.bytes.data(), &size) != 1 || size != digest.Size())
        RaiseOutOfMemory();
    return digest;
}
