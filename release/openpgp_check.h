// OpenPGP signatures of a list checked as GnuPG and Sequoia's sqv check
// them: the signature's key found among the keys that count by its issuer,
// the signature checked over the list (binary, text or cleartext), then
// the key judged at the signature's creation time: the primary key or a
// signing subkey bound by the primary key with its own back-signature, not
// expired, not revoked, flagged for signing. Parsing in formats/openpgp_*,
// cryptography in digest/signature_crypto.
#pragma once

#include "release/public_key.h"

#include <string>
#include <string_view>
#include <vector>

enum class OpenPgpOutcome {
    Valid,
    UnknownKey,       // made by no key that counts
    BadFile,          // no OpenPGP signature that can be read
    WeakHash,         // over SHA-1, MD5 or RIPEMD-160
    Unsupported,      // an algorithm or hash not checked here
    Tampered,         // the list or the signature changed after signing
    KeyExpired,       // the key had expired (or was not yet made) when it signed
    KeyRevoked,       // the key was revoked
    NotSigningKey,    // a key not for signing, or a subkey not bound both ways
    SignatureExpired, // the signature's own expiry has passed
    NotThisList,      // a cleartext signature whose text is not the list's
};

struct OpenPgpResult {
    OpenPgpOutcome outcome = OpenPgpOutcome::BadFile;
    const PublicKey* key = nullptr; // the key that made it, where one counts
    CString fingerprint;            // its primary key's (or, with no key, the issuer's)
    CString created;                // ISO 8601, UTC
};

// Checks the OpenPGP signature `signature` (armored, binary or a cleartext
// signed message) over `list`; every signature it holds must be valid.
OpenPgpResult CheckOpenPgpSignature(const std::string& list, const std::string& signature, const std::vector<PublicKey>& keys);

// Whether signature bytes are OpenPGP's: armor, a cleartext message or a packet.
bool LooksLikeOpenPgpSignature(std::string_view bytes);

// Reads a transferable public key into `key` (its fingerprint and primary
// user ID); false, with `reason`, when it holds none that can sign.
bool ReadOpenPgpKey(std::string_view bytes, PublicKey& key, CString& reason);
