#include "release/list_signature.h"

#include "digest/signature_crypto.h"
#include "formats/text_lines.h"
#include "release/openpgp_check.h"
#include "framework/message_text.h"
#include "res/resource.h"

#include <algorithm>

namespace {

const uint8_t* BytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

SignatureVerdict Refusal(SignatureVerdict verdict, UINT reasonId, std::initializer_list<CString> arguments = {})
{
    verdict.status = SignatureStatus::Invalid;
    verdict.reason = FormatText(reasonId, arguments);
    return verdict;
}

// A signature that verified: valid when its key counts, else untrusted.
SignatureVerdict Verified(SignatureVerdict verdict, bool keyCounts)
{
    verdict.status = keyCounts ? SignatureStatus::Valid : SignatureStatus::Untrusted;
    if (!keyCounts)
        verdict.reason = FormatText(IDS_SIGNATURE_KEY_NOT_TRUSTED, {verdict.fingerprint});
    return verdict;
}

SignatureVerdict CheckMinisign(SignatureVerdict verdict, const std::string& list, const std::string& text,
                               const std::vector<PublicKey>& keys)
{
    signed_lists::MinisignSignature signature;
    if (signed_lists::ReadMinisignSignature(text, signature) != signed_lists::MinisignFault::None)
        return Refusal(verdict, IDS_SIGNATURE_BAD_FILE);
    verdict.fingerprint = TextOfUtf8(signed_lists::MinisignKeyIdText(signature.keyId));
    const auto key = std::find_if(keys.begin(), keys.end(), [&signature](const PublicKey& candidate) {
        return candidate.format == SignatureFormat::Minisign && candidate.minisign.keyId == signature.keyId;
    });
    // Without its key a minisign signature cannot be checked: its key id is
    // all it tells, and the list is refused as signed by an unknown key.
    if (key == keys.end())
        return Verified(verdict, false);
    const sigcrypto::Bytes prehashed =
        signature.prehashed ? sigcrypto::HashOf(sigcrypto::Hash::Blake2b512, BytesOf(list), list.size()) : sigcrypto::Bytes();
    const bool listSigned = signature.prehashed
                                ? sigcrypto::VerifyEd25519(key->minisign.publicKey, signature.signature, prehashed.data(),
                                                           prehashed.size())
                                : sigcrypto::VerifyEd25519(key->minisign.publicKey, signature.signature, BytesOf(list),
                                                           list.size());
    if (!listSigned)
        return Refusal(verdict, IDS_SIGNATURE_TAMPERED);
    const sigcrypto::Bytes global = signature.GlobalMessage();
    if (!sigcrypto::VerifyEd25519(key->minisign.publicKey, signature.globalSignature, global.data(), global.size()))
        return Refusal(verdict, IDS_SIGNATURE_COMMENT_TAMPERED);
    verdict.signer = TextOfUtf8(signature.trustedComment);
    return Verified(verdict, true);
}

bool SshSignatureHolds(const signed_lists::SshSignature& signature, const std::string& list)
{
    const sigcrypto::Hash hash = signature.hashName == "sha512" ? sigcrypto::Hash::Sha512 : sigcrypto::Hash::Sha256;
    const sigcrypto::Bytes data = signature.SignedData(sigcrypto::HashOf(hash, BytesOf(list), list.size()));
    const signed_lists::SshKey& key = signature.key;
    switch (key.type) {
    case signed_lists::SshKeyType::Ed25519:
        return sigcrypto::VerifyEd25519(key.point, signature.signature, data.data(), data.size());
    case signed_lists::SshKeyType::EcdsaP256:
        return sigcrypto::VerifyEcdsa(sigcrypto::Curve::P256, key.point, signature.r, signature.s,
                                      sigcrypto::HashOf(sigcrypto::Hash::Sha256, data));
    case signed_lists::SshKeyType::EcdsaP384:
        return sigcrypto::VerifyEcdsa(sigcrypto::Curve::P384, key.point, signature.r, signature.s,
                                      sigcrypto::HashOf(sigcrypto::Hash::Sha384, data));
    case signed_lists::SshKeyType::Rsa: {
        const sigcrypto::Hash rsaHash =
            signature.algorithm == "rsa-sha2-512" ? sigcrypto::Hash::Sha512 : sigcrypto::Hash::Sha256;
        return sigcrypto::VerifyRsaPkcs1(key.n, key.e, signature.signature, rsaHash, sigcrypto::HashOf(rsaHash, data));
    }
    }
    return false;
}

SignatureVerdict CheckSsh(SignatureVerdict verdict, const std::string& list, const std::string& text,
                          const std::vector<PublicKey>& keys)
{
    signed_lists::SshSignature signature;
    const signed_lists::SshFault fault = signed_lists::ReadSshSignature(text, signature);
    if (fault == signed_lists::SshFault::WeakHash)
        return Refusal(verdict, IDS_SIGNATURE_WEAK_HASH);
    if (fault == signed_lists::SshFault::UnknownKeyType)
        return Refusal(verdict, IDS_SIGNATURE_UNSUPPORTED_KEY);
    if (fault != signed_lists::SshFault::None)
        return Refusal(verdict, IDS_SIGNATURE_BAD_FILE);
    verdict.fingerprint = CString(L"SHA256:") + TextOfUtf8(signed_lists::EncodeBase64(
                                                   sigcrypto::HashOf(sigcrypto::Hash::Sha256, signature.key.blob), false));
    if (signature.space != "file")
        return Refusal(verdict, IDS_SIGNATURE_WRONG_NAMESPACE, {TextOfUtf8(signature.space)});
    if (!SshSignatureHolds(signature, list))
        return Refusal(verdict, IDS_SIGNATURE_TAMPERED);
    const auto key = std::find_if(keys.begin(), keys.end(), [&signature](const PublicKey& candidate) {
        return candidate.format == SignatureFormat::Ssh && candidate.ssh.blob == signature.key.blob;
    });
    if (key != keys.end())
        verdict.signer = key->name;
    else
        verdict.signingKey = std::string(signed_lists::SshKeyTypeName(signature.key.type)) + ' ' +
                             signed_lists::EncodeBase64(signature.key.blob) + '\n';
    return Verified(verdict, key != keys.end());
}

// `signature` as ReadCosignSignature read it, `fault` what it found.
SignatureVerdict CheckCosign(SignatureVerdict verdict, const std::string& list,
                             const signed_lists::CosignSignature& signature, signed_lists::CosignFault fault,
                             const std::vector<PublicKey>& keys)
{
    if (fault == signed_lists::CosignFault::KeylessBundle)
        return Refusal(verdict, IDS_SIGNATURE_KEYLESS);
    // The signature names no key: each cosign key that counts is tried.
    const sigcrypto::Bytes digest = sigcrypto::HashOf(sigcrypto::Hash::Sha256, BytesOf(list), list.size());
    for (const PublicKey& key : keys) {
        if (key.format != SignatureFormat::Cosign ||
            !sigcrypto::VerifyEcdsa(sigcrypto::Curve::P256, key.cosign.point, signature.r, signature.s, digest))
            continue;
        verdict.fingerprint = key.fingerprint;
        verdict.signer = key.name;
        return Verified(verdict, true);
    }
    // With a cosign key that counts and none that verifies, the list or
    // the signature was changed, or another key made it: refused as not
    // matching. With none, it is a key that is not trusted.
    const bool anyKey = std::any_of(keys.begin(), keys.end(),
                                    [](const PublicKey& key) { return key.format == SignatureFormat::Cosign; });
    if (anyKey)
        return Refusal(verdict, IDS_SIGNATURE_COSIGN_MISMATCH);
    verdict.status = SignatureStatus::Untrusted;
    verdict.reason = FormatText(IDS_SIGNATURE_NO_COSIGN_KEY);
    return verdict;
}

SignatureVerdict CheckOpenPgp(SignatureVerdict verdict, const std::string& list, const std::string& text,
                              const std::vector<PublicKey>& keys)
{
    const OpenPgpResult result = CheckOpenPgpSignature(list, text, keys);
    verdict.fingerprint = result.fingerprint;
    verdict.created = result.created;
    switch (result.outcome) {
    case OpenPgpOutcome::Valid:
        verdict.signer = result.key->name;
        return Verified(verdict, true);
    case OpenPgpOutcome::UnknownKey:
        return Verified(verdict, false);
    case OpenPgpOutcome::BadFile:
        return Refusal(verdict, IDS_SIGNATURE_BAD_FILE);
    case OpenPgpOutcome::WeakHash:
        return Refusal(verdict, IDS_SIGNATURE_WEAK_HASH);
    case OpenPgpOutcome::Unsupported:
        return Refusal(verdict, IDS_SIGNATURE_UNSUPPORTED_KEY);
    case OpenPgpOutcome::Tampered:
        return Refusal(verdict, IDS_SIGNATURE_TAMPERED);
    case OpenPgpOutcome::KeyExpired:
        return Refusal(verdict, IDS_SIGNATURE_KEY_EXPIRED);
    case OpenPgpOutcome::KeyRevoked:
        return Refusal(verdict, IDS_SIGNATURE_KEY_REVOKED);
    case OpenPgpOutcome::NotSigningKey:
        return Refusal(verdict, IDS_SIGNATURE_NOT_SIGNING_KEY);
    case OpenPgpOutcome::SignatureExpired:
        return Refusal(verdict, IDS_SIGNATURE_EXPIRED);
    case OpenPgpOutcome::NotThisList:
        return Refusal(verdict, IDS_SIGNATURE_NOT_THIS_LIST);
    }
    return Refusal(verdict, IDS_SIGNATURE_BAD_FILE);
}

} // namespace

SignatureVerdict CheckListSignature(const std::string& list, const std::string& signatureBytes,
                                    const CString& signatureFile, const std::vector<PublicKey>& keys)
{
    SignatureVerdict verdict;
    verdict.file = signatureFile;
    if (signed_lists::LooksLikeMinisign(signatureBytes)) {
        verdict.format = SignatureFormat::Minisign;
        return CheckMinisign(verdict, list, signatureBytes, keys);
    }
    if (signed_lists::LooksLikeSshSignature(signatureBytes)) {
        verdict.format = SignatureFormat::Ssh;
        return CheckSsh(verdict, list, signatureBytes, keys);
    }
    if (LooksLikeOpenPgpSignature(signatureBytes)) {
        verdict.format = SignatureFormat::OpenPgp;
        return CheckOpenPgp(verdict, list, signatureBytes, keys);
    }
    signed_lists::CosignSignature cosign;
    const signed_lists::CosignFault fault = signed_lists::ReadCosignSignature(signatureBytes, cosign);
    if (fault == signed_lists::CosignFault::None || fault == signed_lists::CosignFault::KeylessBundle) {
        verdict.format = SignatureFormat::Cosign;
        return CheckCosign(verdict, list, cosign, fault, keys);
    }
    return Refusal(verdict, IDS_SIGNATURE_UNKNOWN_FORMAT);
}
