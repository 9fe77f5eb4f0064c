// The public-key checks that signed lists need, and the hashes they are
// made over, from libgcrypt (GnuPG's library, linked statically) in every
// build: Windows' CNG has neither Ed25519 nor BLAKE2b. Knows nothing of the
// files signatures and keys come in: formats/ reads those, release/ decides
// what a verdict means. Every number is big-endian bytes, as the formats
// carry them; a check that cannot be made (a malformed key or point, an
// unknown curve) is a check that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sigcrypto {

using Bytes = std::vector<uint8_t>;

// SHA-1 only for what names a key (an OpenPGP v4 fingerprint), never for a
// signature's digest.
enum class Hash { Sha256, Sha384, Sha512, Blake2b512, Sha1 };
enum class Curve { P256, P384 };

// The digest of `length` bytes.
Bytes HashOf(Hash hash, const uint8_t* data, size_t length);
inline Bytes HashOf(Hash hash, const Bytes& data)
{
    return HashOf(hash, data.data(), data.size());
}

// Ed25519 (RFC 8032, pure): `signature` (64 bytes) over `message` by the
// 32-byte public key.
bool VerifyEd25519(const Bytes& publicKey, const Bytes& signature, const uint8_t* message, size_t length);

// ECDSA over a digest already taken: `point` the public key as an
// uncompressed point (0x04, x, y), r and s as unsigned big-endian numbers.
bool VerifyEcdsa(Curve curve, const Bytes& point, const Bytes& r, const Bytes& s, const Bytes& digest);

// RSA with PKCS #1 v1.5 padding over a digest already taken with `hash`
// (SHA-256, SHA-384 or SHA-512): modulus n, exponent e, signature s.
bool VerifyRsaPkcs1(const Bytes& n, const Bytes& e, const Bytes& s, Hash hash, const Bytes& digest);

} // namespace sigcrypto
