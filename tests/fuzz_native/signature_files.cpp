// Signatures and keys of signed lists, the first byte picking the reader:
// minisign's signature and key files, OpenSSH's armored signatures and key
// lines (.pub, allowed_signers), cosign's base64 DER signatures and PEM
// keys (formats/). What a reader accepts keeps its shape: a minisign
// signature's parts have their sizes, an SSH key read from a signature
// reads again from its own blob as the same key, a DER number has no
// leading zero; base64 that decodes encodes back to the same text. Every
// signature read is then checked through digest/signature_crypto
// (libgcrypt, natively here) over a fixed list with the key it names or
// one read from the rest of the input: a check may fail, never crash.
#include "digest/signature_crypto.h"
#include "formats/base64.h"
#include "formats/cosign_file.h"
#include "formats/minisign_file.h"
#include "formats/ssh_signature.h"
#include "property.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace signed_lists;

const std::string kList = "0123  app.zip\n";

const uint8_t* ListBytes()
{
    return reinterpret_cast<const uint8_t*>(kList.data());
}

std::string CheckNumber(const Bytes& number, const char* what)
{
    if (number.empty() || number[0] == 0)
        return std::string(what) + " is empty or keeps a leading zero";
    return {};
}

std::string FuzzMinisign(std::string_view text)
{
    MinisignSignature signature;
    if (ReadMinisignSignature(text, signature) == MinisignFault::None) {
        if (signature.signature.size() != 64 || signature.globalSignature.size() != 64)
            return "a minisign signature of the wrong size was read";
        const Bytes global = signature.GlobalMessage();
        sigcrypto::VerifyEd25519(Bytes(32, 1), signature.signature, ListBytes(), kList.size());
        sigcrypto::VerifyEd25519(Bytes(32, 1), signature.globalSignature, global.data(), global.size());
    }
    MinisignKey key;
    if (ReadMinisignKey(text, key) == MinisignFault::None) {
        if (key.publicKey.size() != 32 || MinisignKeyIdText(key.keyId).size() != 16)
            return "a minisign key of the wrong size was read";
        const Bytes digest = sigcrypto::HashOf(sigcrypto::Hash::Blake2b512, ListBytes(), kList.size());
        sigcrypto::VerifyEd25519(key.publicKey, Bytes(64, 2), digest.data(), digest.size());
    }
    return {};
}

std::string CheckSshKey(const SshKey& key)
{
    SshKey again;
    if (ReadSshKeyBlob(key.blob, again) != SshFault::None || again.type != key.type || again.point != key.point ||
        again.n != key.n || again.e != key.e)
        return "an SSH key does not read again from its own blob";
    if (key.type == SshKeyType::Rsa) {
        if (std::string bad = CheckNumber(key.n, "an RSA modulus"); !bad.empty())
            return bad;
        return CheckNumber(key.e, "an RSA exponent");
    }
    return {};
}

std::string FuzzSsh(std::string_view text)
{
    SshSignature signature;
    if (ReadSshSignature(text, signature) == SshFault::None) {
        if (std::string bad = CheckSshKey(signature.key); !bad.empty())
            return bad;
        const Bytes data = signature.SignedData(sigcrypto::HashOf(sigcrypto::Hash::Sha512, ListBytes(), kList.size()));
        const SshKey& key = signature.key;
        switch (key.type) {
        case SshKeyType::Ed25519:
            sigcrypto::VerifyEd25519(key.point, signature.signature, data.data(), data.size());
            break;
        case SshKeyType::EcdsaP256:
        case SshKeyType::EcdsaP384:
            sigcrypto::VerifyEcdsa(key.type == SshKeyType::EcdsaP256 ? sigcrypto::Curve::P256 : sigcrypto::Curve::P384,
                                   key.point, signature.r, signature.s, sigcrypto::HashOf(sigcrypto::Hash::Sha256, data));
            break;
        case SshKeyType::Rsa:
            // Only keys of a size a publisher uses: a huge modulus is slow, not wrong.
            if (key.n.size() <= 512)
                sigcrypto::VerifyRsaPkcs1(key.n, key.e, signature.signature, sigcrypto::Hash::Sha512,
                                          sigcrypto::HashOf(sigcrypto::Hash::Sha512, data));
            break;
        }
    }
    SshKey key;
    if (ReadSshKey(text, key) == SshFault::None)
        return CheckSshKey(key);
    return {};
}

std::string FuzzCosign(std::string_view text)
{
    CosignSignature signature;
    if (ReadCosignSignature(text, signature) == CosignFault::None) {
        if (std::string bad = CheckNumber(signature.r, "r"); !bad.empty())
            return bad;
        if (std::string bad = CheckNumber(signature.s, "s"); !bad.empty())
            return bad;
        sigcrypto::VerifyEcdsa(sigcrypto::Curve::P256, Bytes(65, 4), signature.r, signature.s,
                               sigcrypto::HashOf(sigcrypto::Hash::Sha256, ListBytes(), kList.size()));
    }
    CosignKey key;
    if (ReadCosignKey(text, key) == CosignFault::None) {
        if (key.point.size() != 65 || key.point[0] != 4)
            return "a cosign key's point is not an uncompressed P-256 point";
        sigcrypto::VerifyEcdsa(sigcrypto::Curve::P256, key.point, Bytes(32, 1), Bytes(32, 1), Bytes(32, 3));
    }
    return {};
}

std::string FuzzBase64(std::string_view text)
{
    Bytes bytes;
    if (DecodeBase64(text, bytes) && EncodeBase64(bytes) != text)
        return "base64 that decoded does not encode back to itself";
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        RequireHolds(FuzzMinisign(text));
        break;
    case 1:
        RequireHolds(FuzzSsh(text));
        break;
    case 2:
        RequireHolds(FuzzCosign(text));
        break;
    default:
        RequireHolds(FuzzBase64(text));
        break;
    }
    return 0;
}
