// OpenPGP's readers and checks where no tool here writes the input: RFC
// 9580's sample version 6 certificate and cleartext signature (Ed25519,
// salted), armor with a broken CRC-24, packets with partial lengths, a
// critical subpacket not understood. What gpg makes is held against gpg
// and sqv in the console tool's tests.
#include "formats/base64.h"
#include "formats/openpgp_armor.h"
#include "formats/openpgp_cleartext.h"
#include "formats/openpgp_packets.h"
#include "formats/openpgp_signature.h"
#include "release/openpgp_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// RFC 9580, appendix A.3: a version 6 Ed25519 primary key with a
// direct-key signature, and an X25519 subkey.
const std::string kV6Certificate = "-----BEGIN PGP PUBLIC KEY BLOCK-----\n"
                                   "\n"
                                   "xioGY4d/4xsAAAAg+U2nu0jWCmHlZ3BqZYfQMxmZu52JGggkLq2EVD34laPCsQYf\n"
                                   "GwoAAABCBYJjh3/jAwsJBwUVCg4IDAIWAAKbAwIeCSIhBssYbE8GCaaX5NUt+mxy\n"
                                   "KwwfHifBilZwj2Ul7Ce62azJBScJAgcCAAAAAK0oIBA+LX0ifsDm185Ecds2v8lw\n"
                                   "gyU2kCcUmKfvBXbAf6rhRYWzuQOwEn7E/aLwIwRaLsdry0+VcallHhSu4RN6HWaE\n"
                                   "QsiPlR4zxP/TP7mhfVEe7XWPxtnMUMtf15OyA51YBM4qBmOHf+MZAAAAIIaTJINn\n"
                                   "+eUBXbki+PSAld2nhJh/LVmFsS+60WyvXkQ1wpsGGBsKAAAALAWCY4d/4wKbDCIh\n"
                                   "BssYbE8GCaaX5NUt+mxyKwwfHifBilZwj2Ul7Ce62azJAAAAAAQBIKbpGG2dWTX8\n"
                                   "j+VjFM21J0hqWlEg+bdiojWnKfA5AQpWUWtnNwDEM0g12vYxoWM8Y81W+bHBw805\n"
                                   "I8kWVkXU6vFOi+HWvv/ira7ofJu16NnoUkhclkUrk0mXubZvyl4GBg==\n"
                                   "-----END PGP PUBLIC KEY BLOCK-----\n";

// RFC 9580, appendix A.6: a cleartext signed message, dash-escaped, no Hash: header.
const std::string kV6Cleartext = "-----BEGIN PGP SIGNED MESSAGE-----\n"
                                 "\n"
                                 "What we need from the grocery store:\n"
                                 "\n"
                                 "- - tofu\n"
                                 "- - vegetables\n"
                                 "- - noodles\n"
                                 "\n"
                                 "-----BEGIN PGP SIGNATURE-----\n"
                                 "\n"
                                 "wpgGARsKAAAAKQWCY5ijYyIhBssYbE8GCaaX5NUt+mxyKwwfHifBilZwj2Ul7Ce6\n"
                                 "2azJAAAAAGk2IHZJX1AhiJD39eLuPBgiUU9wUA9VHYblySHkBONKU/usJ9BvuAqo\n"
                                 "/FvLFuGWMbKAdA+epq7V4HOtAPlBWmU8QOd6aud+aSunHQaaEJ+iTFjP2OMW0KBr\n"
                                 "NK2ay45cX1IVAQ==\n"
                                 "-----END PGP SIGNATURE-----\n";

std::vector<PublicKey> V6Keys()
{
    std::vector<PublicKey> keys(1);
    CString reason;
    EXPECT_TRUE(ReadPublicKey(kV6Certificate, keys[0], reason));
    return keys;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(OpenPgp, TheVersion6SampleKeyIsReadWithItsFingerprint)
{
    const std::vector<PublicKey> keys = V6Keys();
    EXPECT_EQ(keys[0].format, SignatureFormat::OpenPgp);
    EXPECT_EQ(keys[0].fingerprint.Str(), L"cb186c4f0609a697e4d52dfa6c722b0c1f1e27c18a56708f6525ec27bad9acc9");
    ASSERT_EQ(keys[0].openpgp.subkeys.size(), 1u);
    EXPECT_EQ(keys[0].openpgp.directSignatures.size(), 1u);
    EXPECT_FALSE(keys[0].openpgp.subkeys[0].key.CanVerify()); // X25519: an encryption key
}

TEST(OpenPgp, TheVersion6CleartextSampleVerifiesAndItsTextIsUnescaped)
{
    openpgp::Cleartext cleartext;
    ASSERT_EQ(openpgp::ReadCleartext(kV6Cleartext, cleartext), openpgp::CleartextFault::None);
    EXPECT_EQ(cleartext.signedText, "What we need from the grocery store:\r\n\r\n- tofu\r\n- vegetables\r\n- noodles\r\n");
    EXPECT_EQ(cleartext.text, "What we need from the grocery store:\n\n- tofu\n- vegetables\n- noodles\n");

    const std::vector<PublicKey> keys = V6Keys();
    const OpenPgpResult valid = CheckOpenPgpSignature(kV6Cleartext, kV6Cleartext, keys);
    EXPECT_EQ(valid.outcome, OpenPgpOutcome::Valid);
    EXPECT_EQ(valid.created.Str(), L"2022-12-13T16:08:03Z"); // 0x6398a363
    EXPECT_EQ(valid.fingerprint.Str(), keys[0].fingerprint.Str());

    // Beside a plain list: signs it when its text is the list's, whatever
    // its line ends and trailing blanks.
    const std::string list = "What we need from the grocery store:\r\n\r\n- tofu  \n- vegetables\n- noodles\n\n";
    EXPECT_EQ(CheckOpenPgpSignature(list, kV6Cleartext, keys).outcome, OpenPgpOutcome::Valid);
    EXPECT_EQ(CheckOpenPgpSignature("What we need:\n", kV6Cleartext, keys).outcome, OpenPgpOutcome::NotThisList);

    // The text changed; another key; no key at all.
    const std::string changed = Replaced(kV6Cleartext, "- - tofu", "- - tempeh");
    EXPECT_EQ(CheckOpenPgpSignature(changed, changed, keys).outcome, OpenPgpOutcome::Tampered);
    const OpenPgpResult unknown = CheckOpenPgpSignature(kV6Cleartext, kV6Cleartext, {});
    EXPECT_EQ(unknown.outcome, OpenPgpOutcome::UnknownKey);
    EXPECT_EQ(unknown.fingerprint.Str(), keys[0].fingerprint.Str()); // named by the issuer fingerprint subpacket
    EXPECT_EQ(unknown.key, nullptr);
}

TEST(OpenPgp, ArmorChecksItsCrc24AndMayGoWithout)
{
    openpgp::Armored armored;
    ASSERT_EQ(openpgp::Dearmor(kV6Certificate, armored), openpgp::ArmorFault::None); // no checksum line (RFC 9580)
    const std::vector<uint8_t> data = armored.data;
    EXPECT_EQ(armored.kind, "PUBLIC KEY BLOCK");

    // The CRC-24 of RFC 4880's example "123456789" check value.
    const std::string digits = "123456789";
    EXPECT_EQ(openpgp::Crc24(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x21CF02u);

    const std::string withSum = Replaced(kV6Certificate, "-----END", "=" + [&] {
        const uint32_t crc = openpgp::Crc24(data.data(), data.size());
        return signed_lists::EncodeBase64({uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    }() + "\n-----END");
    EXPECT_EQ(openpgp::Dearmor(withSum, armored), openpgp::ArmorFault::None);
    EXPECT_EQ(armored.data, data);
    EXPECT_EQ(openpgp::Dearmor(Replaced(kV6Certificate, "-----END", "=AAAA\n-----END"), armored),
              openpgp::ArmorFault::BadChecksum);
    EXPECT_EQ(openpgp::Dearmor(Replaced(kV6Certificate, "xioGY4d", "x!oGY4d"), armored), openpgp::ArmorFault::BadBase64);
    EXPECT_EQ(openpgp::Dearmor(Replaced(kV6Certificate, "-----END PGP PUBLIC", "-----END PGP PRIVATE"), armored),
              openpgp::ArmorFault::BadLines);
}

TEST(OpenPgp, PartialLengthsOnlyForDataPackets)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
    };
    std::vector<uint8_t> partialLiteral = {0xCB, 0xE9}; // literal data, a first piece of 512 bytes
    partialLiteral.resize(2 + 512, 'x');
    partialLiteral.insert(partialLiteral.end(), {0x03, 'a', 'b', 'c'});
    std::vector<uint8_t> partialSignature = partialLiteral;
    partialSignature[0] = 0xC2;
    std::vector<uint8_t> shortPiece = {0xCB, 0xE1, 'a', 'b', 0x00}; // a first piece of 2 bytes
    const Case cases[] = {
        {"old format, one-byte length", {0x88, 0x02, 0x04, 0x00}, true},
        {"old format, two-byte length", {0x89, 0x00, 0x01, 0x04}, true},
        {"old format, indeterminate", {0x8B, 0x04}, false},
        {"new format, two-byte length", [] {
             std::vector<uint8_t> b = {0xC2, 0xC0, 0x00};
             b.resize(3 + 192, 0);
             return b;
         }(), true},
        {"new format, five-byte length", {0xC2, 0xFF, 0, 0, 0, 1, 4}, true},
        {"runs past the end", {0xC2, 0x05, 1, 2}, false},
        {"not a packet", {0x42, 0x00}, false},
        {"partial literal data", partialLiteral, true},
        {"partial signature", partialSignature, false},
        {"partial first piece short", shortPiece, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<openpgp::Packet> packets;
        EXPECT_EQ(openpgp::ReadPackets(c.bytes, packets), c.read);
    }
    std::vector<openpgp::Packet> packets;
    ASSERT_TRUE(openpgp::ReadPackets(partialLiteral, packets));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].tag, 11);
    EXPECT_EQ(packets[0].body.size(), 515u);
}

TEST(OpenPgp, ACriticalSubpacketNotUnderstoodRefusesTheSignature)
{
    // A v4 signature: binary, Ed25519 (legacy), SHA-256, hashed area of one subpacket.
    const auto signature = [](uint8_t subpacketType) {
        std::vector<uint8_t> body = {4, 0x00, 22, 8, 0, 6, 5, subpacketType, 0x63, 0x87, 0x7f, 0xe3, 0, 0, 0xAB, 0xCD};
        for (int mpi = 0; mpi < 2; ++mpi)
            body.insert(body.end(), {0x00, 0x08, 0x01});
        return body;
    };
    openpgp::Signature read;
    EXPECT_EQ(openpgp::ReadSignature(signature(0x02), read), openpgp::SignatureFault::None);
    EXPECT_EQ(read.created, 0x63877fe3u);
    EXPECT_EQ(openpgp::ReadSignature(signature(0x82), read), openpgp::SignatureFault::None); // critical, understood
    EXPECT_EQ(openpgp::ReadSignature(signature(0x94), read), openpgp::SignatureFault::CriticalUnknown); // notation
    EXPECT_EQ(openpgp::ReadSignature(signature(0x14), read), openpgp::SignatureFault::None); // the same, not critical
    std::vector<uint8_t> v3 = signature(0x02);
    v3[0] = 3;
    EXPECT_EQ(openpgp::ReadSignature(v3, read), openpgp::SignatureFault::UnsupportedVersion);
    std::vector<uint8_t> cut = signature(0x02);
    cut.pop_back();
    EXPECT_EQ(openpgp::ReadSignature(cut, read), openpgp::SignatureFault::BadPacket);
}

} // namespace
