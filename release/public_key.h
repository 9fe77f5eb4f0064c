// A public key that signed lists are checked against, whatever tool made it:
// an OpenPGP transferable public key, a minisign key, an SSH key (.pub or allowed_signers line) or a cosign key
// (PEM). Its format told by its content; its fingerprint as that tool
// prints it. What the key is trusted for is decided elsewhere
// (trusted_keys, list_signature).
#pragma once

#include "formats/cosign_file.h"
#include "formats/minisign_file.h"
#include "formats/openpgp_key.h"
#include "formats/ssh_signature.h"
#include "framework/cstring.h"

#include <cstdint>
#include <string>
#include <string_view>

// A key file is smaller than this; a larger file is read as none.
constexpr uint64_t kKeyFileLimit = 64 * 1024;

enum class SignatureFormat { OpenPgp, Minisign, Ssh, Cosign };

struct PublicKey {
    SignatureFormat format = SignatureFormat::Minisign;
    openpgp::Certificate openpgp;
    signed_lists::MinisignKey minisign;
    signed_lists::SshKey ssh;
    signed_lists::CosignKey cosign;
    // The OpenPGP primary key's fingerprint, minisign's key id, SSH's "SHA256:..." or the hex SHA-256 of the cosign key's DER.
    CString fingerprint;
    // The OpenPGP primary user ID, a minisign key file's comment, an SSH key's comment or principals.
    CString name;
};

// Reads a key file's bytes; false, with `reason` saying why, when they hold
// no key of a format read here.
bool ReadPublicKey(std::string_view bytes, PublicKey& key, CString& reason);

// The format's name as the report and JSON give it: "openpgp", "minisign", "ssh", "cosign".
const wchar_t* FormatName(SignatureFormat format);

// Bytes as lower-case hex digits, as the tools print fingerprints.
CString HexText(const signed_lists::Bytes& bytes);

// UTF-8 as text; bytes that are not UTF-8 become U+FFFD.
CString TextOfUtf8(std::string_view bytes);
