// OpenPGP public keys: the key packet, version 4 (RFC 4880 section 5.5.2)
// or 6 (RFC 9580 section 5.5.2), its signing algorithms' material (RSA,
// ECDSA over NIST P-256 and P-384, EdDSA over Ed25519: the legacy algorithm
// 22 and 27), and the transferable public key: the primary key, its user
// IDs and subkeys, each with the signatures that follow it. Plain C++: the
// signatures are read, not checked (release/ checks them).
#pragma once

#include "formats/openpgp_signature.h"

#include <string>
#include <string_view>

namespace openpgp {

enum class EcCurve { None, P256, P384, Ed25519 };

struct KeyPacket {
    uint8_t version = 0;
    uint32_t created = 0;
    uint8_t algorithm = 0;
    Bytes body; // the packet's body, as its fingerprint and signatures over it hash it
    // A signing algorithm's material; none for others.
    EcCurve curve = EcCurve::None;
    Bytes n, e;  // RSA
    Bytes point; // ECDSA: the uncompressed point; Ed25519 (22 and 27): the 32-byte key
    bool CanVerify() const { return !n.empty() || !point.empty(); }
    // What its fingerprint and the signatures over it hash: 0x99 and a
    // two-byte length (v4) or 0x9B and a four-byte length (v6), then the body.
    Bytes HashedForm() const;
};

enum class KeyFault { None, NotAKey, BadPacket, UnsupportedVersion, NoUserId };

KeyFault ReadKeyPacket(const Bytes& body, KeyPacket& key);

struct UserId {
    std::string text;
    std::vector<Signature> signatures;
};

struct Subkey {
    KeyPacket key;
    std::vector<Signature> signatures;
};

struct Certificate {
    KeyPacket primary;
    std::vector<Signature> directSignatures; // direct-key signatures and key revocations
    std::vector<UserId> userIds;
    std::vector<Subkey> subkeys;
};

// The first transferable public key of a key file's bytes: armored
// ("-----BEGIN PGP PUBLIC KEY BLOCK-----") or binary packets. Signatures
// that cannot be read (another version, an unknown critical subpacket) are
// passed over; a key packet of another version as well, with what follows it.
KeyFault ReadCertificate(std::string_view bytes, Certificate& certificate);

// Whether a key file's bytes look like an OpenPGP key.
bool LooksLikeOpenPgpKey(std::string_view bytes);

} // namespace openpgp
