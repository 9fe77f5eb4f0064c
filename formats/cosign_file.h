// cosign's keyed blob signatures (cosign sign-blob --key: the base64 of a
// DER ECDSA signature over the file's SHA-256) and its public keys (PEM
// "PUBLIC KEY": an X.509 SubjectPublicKeyInfo of an EC key on P-256).
// Keyless Sigstore bundles (JSON) are told apart but not read. Plain C++.
#pragma once

#include "formats/base64.h"

#include <string_view>

namespace signed_lists {

enum class CosignFault {
    None,
    NotCosign,     // not base64 of a DER ECDSA signature
    KeylessBundle, // a Sigstore bundle or certificate: verified by cosign verify-blob, not here
    BadKey,        // no PEM public key
    UnsupportedKey // a public key, but not an EC key on P-256
};

struct CosignSignature {
    Bytes r, s; // unsigned big-endian
};

struct CosignKey {
    Bytes der;   // the SubjectPublicKeyInfo (its SHA-256 is the key's fingerprint)
    Bytes point; // uncompressed P-256 point
};

CosignFault ReadCosignSignature(std::string_view text, CosignSignature& signature);
CosignFault ReadCosignKey(std::string_view text, CosignKey& key);
bool LooksLikeSigstoreBundle(std::string_view text);
bool LooksLikePemPublicKey(std::string_view text);

} // namespace signed_lists
