// The checks through libgcrypt's S-expressions: a key, a signature and the
// data built from bytes, then gcry_pk_verify.
#include "digest/signature_crypto.h"

#include "digest/gcrypt_library.h"

#include <gcrypt.h>

namespace sigcrypto {
namespace {

int Algorithm(Hash hash)
{
    switch (hash) {
    case Hash::Sha384:
        return GCRY_MD_SHA384;
    case Hash::Sha512:
        return GCRY_MD_SHA512;
    case Hash::Blake2b512:
        return GCRY_MD_BLAKE2B_512;
    case Hash::Sha1:
        return GCRY_MD_SHA1;
    case Hash::Sha256:
        break;
    }
    return GCRY_MD_SHA256;
}

const char* HashName(Hash hash)
{
    switch (hash) {
    case Hash::Sha384:
        return "sha384";
    case Hash::Sha512:
        return "sha512";
    default:
        return "sha256";
    }
}

// An S-expression, released when it goes.
class Expression {
public:
    Expression() = default;
    ~Expression() { gcry_sexp_release(m_sexp); }
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    gcry_sexp_t* Out() { return &m_sexp; }
    gcry_sexp_t Get() const { return m_sexp; }

private:
    gcry_sexp_t m_sexp = nullptr;
};

// libgcrypt takes a byte buffer's length as an int.
bool Fits(const Bytes& bytes)
{
    return bytes.size() < (1u << 20);
}

bool Verify(const Expression& signature, const Expression& data, const Expression& key)
{
    return signature.Get() != nullptr && data.Get() != nullptr && key.Get() != nullptr &&
           gcry_pk_verify(signature.Get(), data.Get(), key.Get()) == 0;
}

int Size(const Bytes& bytes)
{
    return static_cast<int>(bytes.size());
}

} // namespace

Bytes HashOf(Hash hash, const uint8_t* data, size_t length)
{
    ReadyGcrypt();
    const int algorithm = Algorithm(hash);
    Bytes digest(gcry_md_get_algo_dlen(algorithm));
    gcry_md_hash_buffer(algorithm, digest.data(), data, length);
    return digest;
}

bool VerifyEd25519(const Bytes& publicKey, const Bytes& signature, const uint8_t* message, size_t length)
{
    ReadyGcrypt();
    if (publicKey.size() != 32 || signature.size() != 64 || length >= (1u << 31))
        return false;
    Expression key, sig, data;
    gcry_sexp_build(key.Out(), nullptr, "(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))", 32, publicKey.data());
    gcry_sexp_build(sig.Out(), nullptr, "(sig-val(eddsa(r %b)(s %b)))", 32, signature.data(), 32, signature.data() + 32);
    gcry_sexp_build(data.Out(), nullptr, "(data(flags eddsa)(hash-algo sha512)(value %b))", static_cast<int>(length),
                    message);
    return Verify(sig, data, key);
}

bool VerifyEcdsa(Curve curve, const Bytes& point, const Bytes& r, const Bytes& s, const Bytes& digest)
{
    ReadyGcrypt();
    const size_t coordinate = curve == Curve::P256 ? 32 : 48;
    if (point.size() != 1 + 2 * coordinate || point[0] != 0x04 || !Fits(r) || !Fits(s) || !Fits(digest) ||
        r.empty() || s.empty() || digest.empty())
        return false;
    const char* curveName = curve == Curve::P256 ? "NIST P-256" : "NIST P-384";
    Expression key, sig, data;
    gcry_sexp_build(key.Out(), nullptr, "(public-key(ecc(curve %s)(q %b)))", curveName, Size(point), point.data());
    gcry_sexp_build(sig.Out(), nullptr, "(sig-val(ecdsa(r %b)(s %b)))", Size(r), r.data(), Size(s), s.data());
    gcry_sexp_build(data.Out(), nullptr, "(data(flags raw)(value %b))", Size(digest), digest.data());
    return Verify(sig, data, key);
}

bool VerifyRsaPkcs1(const Bytes& n, const Bytes& e, const Bytes& s, Hash hash, const Bytes& digest)
{
    ReadyGcrypt();
    if (hash == Hash::Blake2b512 || hash == Hash::Sha1 || !Fits(n) || !Fits(e) || !Fits(s) || n.empty() || e.empty() || s.empty() ||
        digest.size() != gcry_md_get_algo_dlen(Algorithm(hash)))
        return false;
    Expression key, sig, data;
    gcry_sexp_build(key.Out(), nullptr, "(public-key(rsa(n %b)(e %b)))", Size(n), n.data(), Size(e), e.data());
    gcry_sexp_build(sig.Out(), nullptr, "(sig-val(rsa(s %b)))", Size(s), s.data());
    gcry_sexp_build(data.Out(), nullptr, "(data(flags pkcs1)(hash %s %b))", HashName(hash), Size(digest), digest.data());
    return Verify(sig, data, key);
}

} // namespace sigcrypto
