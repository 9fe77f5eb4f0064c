#include "formats/openpgp_key.h"

#include "formats/openpgp_armor.h"
#include "formats/text_lines.h"

#include <algorithm>

namespace openpgp {
namespace {

const Bytes kOidP256 = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
const Bytes kOidP384 = {0x2B, 0x81, 0x04, 0x00, 0x22};
const Bytes kOidEd25519 = {0x2B, 0x06, 0x01, 0x04, 0x01, 0xDA, 0x47, 0x0F, 0x01};

bool ReadMaterial(BodyReader& reader, KeyPacket& key)
{
    switch (key.algorithm) {
    case kRsa:
    case kRsaSignOnly:
        key.n = reader.Mpi();
        key.e = reader.Mpi();
        return !reader.Failed();
    case kEcdsa:
    case kEdDsaLegacy: {
        const uint32_t oidLength = reader.Number(1);
        if (oidLength == 0 || oidLength == 0xFF)
            return false;
        const Bytes oid = reader.Take(oidLength);
        Bytes point = reader.Mpi();
        if (reader.Failed())
            return false;
        if (key.algorithm == kEdDsaLegacy) {
            // The 32-byte key behind the 0x40 prefix of its native form.
            if (oid != kOidEd25519 || point.size() != 33 || point[0] != 0x40)
                return true; // another curve: read, not usable here
            key.curve = EcCurve::Ed25519;
            key.point.assign(point.begin() + 1, point.end());
            return true;
        }
        key.curve = oid == kOidP256 ? EcCurve::P256 : oid == kOidP384 ? EcCurve::P384 : EcCurve::None;
        if (key.curve != EcCurve::None)
            key.point = std::move(point);
        return true;
    }
    case kEd25519:
        key.curve = EcCurve::Ed25519;
        key.point = reader.Take(32);
        return !reader.Failed();
    default:
        return true;
    }
}

void AddSignature(const Packet& packet, std::vector<Signature>* to)
{
    Signature signature;
    if (to && ReadSignature(packet.body, signature) == SignatureFault::None)
        to->push_back(std::move(signature));
}

bool IsKeyPacket(uint8_t tag)
{
    return tag == static_cast<uint8_t>(PacketTag::PublicKey) || tag == static_cast<uint8_t>(PacketTag::SecretKey);
}

} // namespace

Bytes KeyPacket::HashedForm() const
{
    const uint32_t length = static_cast<uint32_t>(body.size());
    Bytes form = version == 6 ? Bytes{0x9B, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)}
                              : Bytes{0x99, uint8_t(length >> 8), uint8_t(length)};
    form.insert(form.end(), body.begin(), body.end());
    return form;
}

KeyFault ReadKeyPacket(const Bytes& body, KeyPacket& key)
{
    key = KeyPacket();
    key.body = body;
    BodyReader reader(body);
    key.version = static_cast<uint8_t>(reader.Number(1));
    if (reader.Failed())
        return KeyFault::BadPacket;
    if (key.version != 4 && key.version != 6)
        return KeyFault::UnsupportedVersion;
    if (key.version == 4 && body.size() > 0xFFFF)
        return KeyFault::BadPacket;
    key.created = reader.Number(4);
    key.algorithm = static_cast<uint8_t>(reader.Number(1));
    size_t materialEnd = body.size();
    if (key.version == 6) {
        const uint32_t length = reader.Number(4);
        if (reader.Failed() || length != reader.Left())
            return KeyFault::BadPacket;
    }
    if (reader.Failed() || !ReadMaterial(reader, key))
        return KeyFault::BadPacket;
    // The material of a signing key fills the packet; another algorithm's
    // (an encryption subkey's) is not read here.
    if (key.CanVerify() && reader.Offset() != materialEnd)
        return KeyFault::BadPacket;
    return KeyFault::None;
}

bool LooksLikeOpenPgpKey(std::string_view bytes)
{
    const std::string_view text = signed_lists::Trimmed(bytes);
    if (signed_lists::StartsWith(text, "-----BEGIN PGP PUBLIC KEY BLOCK-----"))
        return true;
    if (bytes.empty())
        return false;
    // A public-key packet's header: old format (tag 6, any length type but
    // the indeterminate) or new format.
    const uint8_t first = static_cast<uint8_t>(bytes[0]);
    return (first & 0xFC) == 0x98 || first == 0xC6;
}

KeyFault ReadCertificate(std::string_view bytes, Certificate& certificate)
{
    certificate = Certificate();
    Bytes data;
    if (LooksArmored(bytes)) {
        Armored armored;
        if (Dearmor(bytes, armored) != ArmorFault::None || armored.kind != "PUBLIC KEY BLOCK")
            return KeyFault::NotAKey;
        data = std::move(armored.data);
    } else {
        data.assign(bytes.begin(), bytes.end());
    }
    std::vector<Packet> packets;
    if (!ReadPackets(data, packets) || packets.empty())
        return KeyFault::NotAKey;
    if (packets[0].tag != static_cast<uint8_t>(PacketTag::PublicKey))
        return KeyFault::NotAKey;
    if (const KeyFault fault = ReadKeyPacket(packets[0].body, certificate.primary); fault != KeyFault::None)
        return fault;
    // Signatures belong to the packet before them; a second primary key ends this one.
    std::vector<Signature>* signatures = &certificate.directSignatures;
    for (size_t i = 1; i < packets.size() && !IsKeyPacket(packets[i].tag); ++i) {
        const Packet& packet = packets[i];
        switch (static_cast<PacketTag>(packet.tag)) {
        case PacketTag::Signature:
            AddSignature(packet, signatures);
            break;
        case PacketTag::UserId:
            certificate.userIds.push_back({std::string(packet.body.begin(), packet.body.end()), {}});
            signatures = &certificate.userIds.back().signatures;
            break;
        case PacketTag::PublicSubkey: {
            Subkey subkey;
            if (ReadKeyPacket(packet.body, subkey.key) != KeyFault::None) {
                signatures = nullptr; // a subkey not read here, and its signatures with it
                break;
            }
            certificate.subkeys.push_back(std::move(subkey));
            signatures = &certificate.subkeys.back().signatures;
            break;
        }
        case PacketTag::UserAttribute:
            signatures = nullptr;
            break;
        default:
            break; // trust, marker and padding packets
        }
    }
    return KeyFault::None;
}

} // namespace openpgp
