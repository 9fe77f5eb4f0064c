// minisign's signature files (LIST.minisig) and public keys, as minisign
// 0.11 writes and reads them. Plain C++: what the bytes say, nothing checked
// (release/ checks the signatures through digest/signature_crypto).
//
//   untrusted comment: <text>
//   base64("ED" or "Ed", key id (8 bytes), Ed25519 signature (64 bytes))
//   trusted comment: <text>
//   base64(Ed25519 signature of the signature's 64 bytes and the trusted comment's text)
//
// "ED" signs the BLAKE2b-512 digest of the file, the legacy "Ed" the file's
// bytes themselves. A public key is "untrusted comment: ..." and
// base64("Ed", key id, 32-byte Ed25519 key), or that base64 line alone.
#pragma once

#include "formats/base64.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace signed_lists {

enum class MinisignFault {
    None,
    NotMinisign,           // no "untrusted comment: " line first
    BadSignatureLine,      // the second line is no signature of a known algorithm
    TrustedCommentMissing, // the third line does not begin "trusted comment: "
    BadGlobalSignature,    // the fourth line is no 64-byte signature
    BadKey,                // no key of the form above
};

struct MinisignKey {
    std::array<uint8_t, 8> keyId{};
    Bytes publicKey; // 32 bytes
};

struct MinisignSignature {
    bool prehashed = false; // "ED": over BLAKE2b-512 of the file
    std::array<uint8_t, 8> keyId{};
    Bytes signature;            // 64 bytes
    std::string trustedComment; // the text after "trusted comment: "
    Bytes globalSignature;      // 64 bytes
    // The bytes the global signature is made over: the signature, then the
    // trusted comment.
    Bytes GlobalMessage() const;
};

MinisignFault ReadMinisignSignature(std::string_view text, MinisignSignature& signature);
MinisignFault ReadMinisignKey(std::string_view text, MinisignKey& key);
// Whether `text` looks like a minisign signature, to tell a .sig's format.
bool LooksLikeMinisign(std::string_view text);
// The key id as minisign prints it (its eight bytes as a little-endian
// number), in lower-case hex.
std::string MinisignKeyIdText(const std::array<uint8_t, 8>& keyId);

} // namespace signed_lists
