// An OpenPGP signature packet, version 4 (RFC 4880 section 5.2.3) or 6
// (RFC 9580 section 5.2.3, with its salt), and the subpackets a check
// needs. Plain C++: what the packet says; release/ hashes and checks it.
#pragma once

#include "formats/openpgp_packets.h"

#include <optional>

namespace openpgp {

enum class SignatureFault { None, BadPacket, UnsupportedVersion, CriticalUnknown };

// Public-key algorithms.
enum : uint8_t { kRsa = 1, kRsaSignOnly = 3, kEcdsa = 19, kEdDsaLegacy = 22, kEd25519 = 27 };
// Hash algorithms.
enum : uint8_t { kMd5 = 1, kSha1 = 2, kRipeMd160 = 3, kSha256 = 8, kSha384 = 9, kSha512 = 10, kSha224 = 11 };
// Signature types.
enum : uint8_t {
    kBinary = 0x00,
    kText = 0x01,
    kCertificationFirst = 0x10,
    kCertificationLast = 0x13,
    kSubkeyBinding = 0x18,
    kPrimaryKeyBinding = 0x19,
    kDirectKey = 0x1F,
    kKeyRevocation = 0x20,
    kSubkeyRevocation = 0x28,
};
// Key flags (the first octet).
enum : uint8_t { kFlagCertify = 0x01, kFlagSign = 0x02 };

struct Signature {
    uint8_t version = 0;
    uint8_t type = 0;
    uint8_t keyAlgorithm = 0;
    uint8_t hashAlgorithm = 0;
    Bytes hashedPart;  // version through the hashed subpackets: hashed after the data
    Bytes salt;        // v6
    uint8_t hashLeft[2] = {0, 0};
    std::vector<Bytes> mpis; // RSA: s; ECDSA and EdDSA (legacy): r, s
    Bytes native;            // Ed25519 (27): the 64-byte signature

    // From the hashed subpackets.
    std::optional<uint32_t> created;
    std::optional<uint32_t> expiresAfter;    // the signature's own, seconds after its creation
    std::optional<uint32_t> keyExpiresAfter; // the key's, seconds after the key's creation
    std::optional<uint8_t> keyFlags;
    bool primaryUserId = false;
    std::optional<uint8_t> revocationReason;
    // From either area: who made it, and an embedded signature (a back-signature).
    Bytes issuerKeyId;       // 8 bytes
    Bytes issuerFingerprint; // 20 (v4 key) or 32 (v6 key) bytes
    Bytes embedded;          // an embedded signature packet's body

    // What is hashed after the signed data and `hashedPart`: the version,
    // 0xFF and the length of `hashedPart`.
    Bytes Trailer() const;
};

SignatureFault ReadSignature(const Bytes& body, Signature& signature);

} // namespace openpgp
