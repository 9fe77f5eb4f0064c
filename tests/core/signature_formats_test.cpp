// The readers of signatures and keys (formats/) on hand-made bytes, for the
// refusals that real tools never write, and the cryptography seam on a
// published test vector. The forms the real tools write are held against
// those tools in tests/cli/filecrc_signature_test.
#include "digest/signature_crypto.h"
#include "formats/base64.h"
#include "formats/cosign_file.h"
#include "formats/minisign_file.h"
#include "formats/ssh_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace signed_lists;

Bytes Hex(const std::string& hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(SignatureCrypto, Ed25519ChecksRfc8032sFirstVectorAndNothingElse)
{
    const Bytes key = Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const Bytes signature = Hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b4"
                                "6bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_TRUE(sigcrypto::VerifyEd25519(key, signature, nullptr, 0));
    const uint8_t one = 0;
    EXPECT_FALSE(sigcrypto::VerifyEd25519(key, signature, &one, 1));
    Bytes flipped = signature;
    flipped[10] ^= 1;
    EXPECT_FALSE(sigcrypto::VerifyEd25519(key, flipped, nullptr, 0));
    EXPECT_FALSE(sigcrypto::VerifyEd25519(Bytes(31), signature, nullptr, 0));
    EXPECT_EQ(sigcrypto::HashOf(sigcrypto::Hash::Sha256, Bytes{'a', 'b', 'c'}),
              Hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(SignatureFormats, Base64IsReadStrictly)
{
    const struct {
        const char* text;
        const char* bytes; // null: refused
    } cases[] = {
        {"", ""},          {"QUJD", "ABC"},  {"QUI=", "AB"},   {"QQ==", "A"},  {"QR==", nullptr}, // unused bits set
        {"QQ=", nullptr},  {"Q===", nullptr}, {"QU JD", nullptr}, {"QUJD\n", nullptr}, {"Q=JD", nullptr},
        {"QUJ-", nullptr},
    };
    for (const auto& c : cases) {
        Bytes bytes;
        EXPECT_EQ(DecodeBase64(c.text, bytes), c.bytes != nullptr) << c.text;
        if (c.bytes) {
            EXPECT_EQ(Text(bytes), c.bytes);
            EXPECT_EQ(EncodeBase64(bytes), c.text);
        }
    }
}

TEST(SignatureFormats, MinisignSignaturesAndKeysNeedEveryPart)
{
    const std::string line = EncodeBase64(Bytes(2 + 8 + 64, 0x45));       // "EE...": no known algorithm
    Bytes prehashedBytes = {'E', 'D'};
    prehashedBytes.insert(prehashedBytes.end(), 72, 7);
    const std::string prehashed = EncodeBase64(prehashedBytes);
    const std::string global = EncodeBase64(Bytes(64, 9));
    const struct {
        std::string text;
        MinisignFault fault;
    } cases[] = {
        {"", MinisignFault::NotMinisign},
        {"comment: x\n" + prehashed + "\ntrusted comment: t\n" + global + "\n", MinisignFault::NotMinisign},
        {"untrusted comment: x\n" + line + "\ntrusted comment: t\n" + global + "\n", MinisignFault::BadSignatureLine},
        {"untrusted comment: x\n" + prehashed + "\n" + global + "\n", MinisignFault::TrustedCommentMissing},
        {"untrusted comment: x\n" + prehashed + "\ntrusted comment: t\n" + global.substr(4) + "\n",
         MinisignFault::BadGlobalSignature},
        {"untrusted comment: x\r\n" + prehashed + "\r\ntrusted comment: t\r\n" + global + "\r\n", MinisignFault::None},
    };
    for (const auto& c : cases) {
        MinisignSignature signature;
        EXPECT_EQ(ReadMinisignSignature(c.text, signature), c.fault) << c.text;
        if (c.fault == MinisignFault::None) {
            EXPECT_TRUE(signature.prehashed);
            EXPECT_EQ(signature.trustedComment, "t");
        }
    }
    MinisignKey key;
    Bytes keyBytes = {'E', 'd'};
    keyBytes.insert(keyBytes.end(), 40, 1);
    const std::string keyLine = EncodeBase64(keyBytes);
    EXPECT_EQ(ReadMinisignKey(keyLine + "\n", key), MinisignFault::None);
    EXPECT_EQ(ReadMinisignKey("untrusted comment: minisign public key\n" + keyLine + "\n", key), MinisignFault::None);
    EXPECT_EQ(ReadMinisignKey(prehashed, key), MinisignFault::BadKey);
    EXPECT_EQ(ReadMinisignKey(keyLine + "\n" + keyLine, key), MinisignFault::BadKey);
}

TEST(SignatureFormats, CosignSignaturesAreStrictDer)
{
    const struct {
        std::string der;
        CosignFault fault;
    } cases[] = {
        {Text(Hex("3006020101020102")), CosignFault::None},
        {Text(Hex("300702020001020102")), CosignFault::NotCosign},   // r with a needless zero
        {Text(Hex("3006020181020102")), CosignFault::NotCosign},     // r negative
        {Text(Hex("308106020101020102")), CosignFault::NotCosign},   // a long length form for a short length
        {Text(Hex("300602010102010200")), CosignFault::NotCosign},   // a byte after the sequence
        {Text(Hex("3007020101020102")), CosignFault::NotCosign},     // cut short
    };
    for (const auto& c : cases) {
        CosignSignature signature;
        EXPECT_EQ(ReadCosignSignature(EncodeBase64(Bytes(c.der.begin(), c.der.end())), signature), c.fault);
    }
    CosignSignature signature;
    EXPECT_EQ(ReadCosignSignature("{\"mediaType\": \"application/vnd.dev.sigstore.bundle+json\"}", signature),
              CosignFault::KeylessBundle);
    CosignKey key;
    // An RSA key's SubjectPublicKeyInfo is a public key, not one cosign's blobs are signed with here.
    EXPECT_EQ(ReadCosignKey("-----BEGIN PUBLIC KEY-----\nMCgwDQYJKoZIhvcNAQEBBQADFwAwFAINAMPV3J9mCl0fUCn9hQIDAQAB\n"
                            "-----END PUBLIC KEY-----\n",
                            key),
              CosignFault::UnsupportedKey);
    EXPECT_EQ(ReadCosignKey("-----BEGIN PUBLIC KEY-----\nQUJD\n", key), CosignFault::BadKey);
}

TEST(SignatureFormats, SshSignaturesAndKeyLinesAreReadWhole)
{
    // An Ed25519 key's wire form: string "ssh-ed25519", string key.
    Bytes blob = {0, 0, 0, 11};
    for (char c : std::string("ssh-ed25519"))
        blob.push_back(static_cast<uint8_t>(c));
    blob.insert(blob.end(), {0, 0, 0, 32});
    blob.insert(blob.end(), 32, 5);
    const std::string key = EncodeBase64(blob);
    const struct {
        std::string line;
        SshFault fault;
        const char* comment;
    } cases[] = {
        {"ssh-ed25519 " + key + " me@host", SshFault::None, "me@host"},
        {"# keys\n\nrelease@example ssh-ed25519 " + key, SshFault::None, "release@example"},
        {"release@example namespaces=\"git,file\" ssh-ed25519 " + key, SshFault::None, "release@example"},
        {"release@example namespaces=\"git\" ssh-ed25519 " + key, SshFault::KeyNotForFiles, nullptr},
        {"release@example cert-authority ssh-ed25519 " + key, SshFault::KeyOptions, nullptr},
        {"ecdsa-sha2-nistp256 " + key, SshFault::BadKey, nullptr}, // the line's type is not the blob's
        {"ssh-ed25519 " + key.substr(4), SshFault::BadKey, nullptr},
    };
    for (const auto& c : cases) {
        SshKey read;
        EXPECT_EQ(ReadSshKey(c.line, read), c.fault) << c.line;
        if (c.comment) {
            EXPECT_EQ(read.comment, c.comment);
        }
    }
    SshSignature signature;
    EXPECT_EQ(ReadSshSignature("ssh-ed25519 " + key, signature), SshFault::NotSsh);
    EXPECT_EQ(ReadSshSignature("-----BEGIN SSH SIGNATURE-----\nU1NIU0lH\n-----END SSH SIGNATURE-----\n", signature),
              SshFault::BadBlob);
    EXPECT_EQ(ReadSshSignature("-----BEGIN SSH SIGNATURE-----\nU1NIU0lH\n", signature), SshFault::BadArmor);
}

} // namespace
