// OpenSSH's file signatures (ssh-keygen -Y sign: "-----BEGIN SSH
// SIGNATURE-----", PROTOCOL.sshsig) and its public keys as a .pub line or
// an allowed_signers line. Plain C++: what the bytes say; release/ checks
// the signature through digest/signature_crypto.
#pragma once

#include "formats/base64.h"

#include <string>
#include <string_view>

namespace signed_lists {

enum class SshKeyType { Ed25519, EcdsaP256, EcdsaP384, Rsa };

// A public key, its parts as the wire format carries them.
struct SshKey {
    SshKeyType type = SshKeyType::Ed25519;
    Bytes blob;      // the whole key as the wire format writes it (its fingerprint is this's SHA-256)
    Bytes point;     // Ed25519: the 32-byte key; ECDSA: the uncompressed point
    Bytes n, e;      // RSA
    std::string comment; // a .pub line's comment, or an allowed_signers line's principals
};

enum class SshFault {
    None,
    NotSsh,         // no armored SSH signature
    BadArmor,       // its lines or base64 are broken
    BadBlob,        // the signature's fields are broken or its version unknown
    UnknownKeyType, // a key or signature algorithm not among those read here
    WeakHash,       // an RSA signature over SHA-1 ("ssh-rsa")
    BadKey,         // no key of a known type on the line
    KeyOptions,     // an allowed_signers line with options beyond namespaces="..."
    KeyNotForFiles, // an allowed_signers line whose namespaces leave out "file"
};

struct SshSignature {
    SshKey key;            // the key the signature names
    std::string space;     // the namespace ("file" for ssh-keygen -Y sign -n file)
    std::string reserved;
    std::string hashName;  // "sha256" or "sha512"
    std::string algorithm; // "ssh-ed25519", "ecdsa-sha2-nistp256", "rsa-sha2-512", ...
    Bytes signature;       // Ed25519 and RSA: as carried
    Bytes r, s;            // ECDSA
    // The bytes the key signs, given the digest of the message by hashName.
    Bytes SignedData(const Bytes& messageDigest) const;
};

bool LooksLikeSshSignature(std::string_view text);
SshFault ReadSshSignature(std::string_view text, SshSignature& signature);
// A key from a .pub line ("TYPE BASE64 [COMMENT]") or an allowed_signers
// line ("PRINCIPALS [namespaces=\"...\"] TYPE BASE64"); the first line of
// `text` that holds one, comments ("#") and empty lines skipped. An
// allowed_signers line whose namespaces leave out "file" is no key here.
SshFault ReadSshKey(std::string_view text, SshKey& key);
// The key parsed from its wire format.
SshFault ReadSshKeyBlob(const Bytes& blob, SshKey& key);
// The wire format's name of a key type.
const char* SshKeyTypeName(SshKeyType type);

} // namespace signed_lists
