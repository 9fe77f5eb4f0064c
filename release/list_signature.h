// A list's signature checked over the list's exact bytes: its format told
// by its content, read (formats/), its key looked for among the keys that
// count, the signature checked (digest/signature_crypto). The verdict says
// who signed, or why the list is refused.
#pragma once

#include "release/public_key.h"

#include <optional>
#include <string>
#include <vector>

enum class SignatureStatus {
    Valid,     // made by a key that counts, over these bytes
    Unsigned,  // no signature was found
    Invalid,   // it does not verify, or cannot be read
    Untrusted, // it verifies, but by a key that does not count
};

struct SignatureVerdict {
    SignatureStatus status = SignatureStatus::Unsigned;
    std::optional<SignatureFormat> format;
    CString signer;      // a user ID, an SSH key's comment, minisign's trusted comment
    CString fingerprint; // of the key that made it (also for a key that does not count)
    CString created;     // ISO 8601 where the format says when; empty when not
    CString file;        // the signature's path
    CString reason;      // Invalid, Untrusted: why, as a sentence
    // Untrusted: the key that made it, as a key file holds it, where it is
    // known (an SSH signature carries its key; a key file may lie beside the
    // list), for the user to trust on their word; empty where it is not.
    std::string signingKey;
};

// Checks the signature `signatureBytes` (read from `signatureFile`) over
// `list` against `keys`. A signature whose own key (SSH, which names it)
// is not among the keys is checked all the same and then Untrusted, with
// its fingerprint and the key.
SignatureVerdict CheckListSignature(const std::string& list, const std::string& signatureBytes,
                                    const CString& signatureFile, const std::vector<PublicKey>& keys);
