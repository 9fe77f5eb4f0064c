#include "formats/openpgp_signature.h"

namespace openpgp {
namespace {

enum : uint8_t {
    kCreationTime = 2,
    kSignatureExpiration = 3,
    kExportable = 4,
    kRevocable = 7,
    kKeyExpiration = 9,
    kPreferredSymmetric = 11,
    kIssuer = 16,
    kPreferredHash = 21,
    kPreferredCompression = 22,
    kKeyServerPreferences = 23,
    kPrimaryUserId = 25,
    kKeyFlags = 27,
    kSignersUserId = 28,
    kRevocationReason = 29,
    kFeatures = 30,
    kEmbeddedSignature = 32,
    kIssuerFingerprint = 33,
    kPreferredAead = 39,
};

// The subpackets a critical bit may be set on and still be understood here.
bool Understood(uint8_t type)
{
    switch (type) {
    case kCreationTime:
    case kSignatureExpiration:
    case kExportable:
    case kRevocable:
    case kKeyExpiration:
    case kPreferredSymmetric:
    case kIssuer:
    case kPreferredHash:
    case kPreferredCompression:
    case kKeyServerPreferences:
    case kPrimaryUserId:
    case kKeyFlags:
    case kSignersUserId:
    case kRevocationReason:
    case kFeatures:
    case kEmbeddedSignature:
    case kIssuerFingerprint:
    case kPreferredAead:
        return true;
    default:
        return false;
    }
}

SignatureFault ReadSubpackets(const Bytes& area, bool hashed, Signature& signature)
{
    BodyReader reader(area);
    while (reader.Left() > 0) {
        const uint32_t first = reader.Number(1);
        uint32_t length = first;
        if (first >= 192 && first < 255)
            length = ((first - 192) << 8) + reader.Number(1) + 192;
        else if (first == 255)
            length = reader.Number(4);
        if (reader.Failed() || length == 0 || length > reader.Left())
            return SignatureFault::BadPacket;
        const uint8_t typeByte = static_cast<uint8_t>(reader.Number(1));
        const Bytes data = reader.Take(length - 1);
        const uint8_t type = typeByte & 0x7F;
        if ((typeByte & 0x80) && !Understood(type))
            return SignatureFault::CriticalUnknown;
        BodyReader field(data);
        switch (type) {
        case kCreationTime:
            if (hashed)
                signature.created = field.Number(4);
            break;
        case kSignatureExpiration:
            if (hashed)
                signature.expiresAfter = field.Number(4);
            break;
        case kKeyExpiration:
            if (hashed)
                signature.keyExpiresAfter = field.Number(4);
            break;
        case kKeyFlags:
            if (hashed)
                signature.keyFlags = data.empty() ? 0 : data[0];
            break;
        case kPrimaryUserId:
            if (hashed)
                signature.primaryUserId = !data.empty() && data[0] != 0;
            break;
        case kRevocationReason:
            if (hashed && !data.empty())
                signature.revocationReason = data[0];
            break;
        case kIssuer:
            if (data.size() != 8)
                return SignatureFault::BadPacket;
            signature.issuerKeyId = data;
            break;
        case kIssuerFingerprint:
            if (data.size() != 21 && data.size() != 33)
                return SignatureFault::BadPacket;
            signature.issuerFingerprint.assign(data.begin() + 1, data.end());
            break;
        case kEmbeddedSignature:
            signature.embedded = data;
            break;
        default:
            break;
        }
        if (field.Failed())
            return SignatureFault::BadPacket;
    }
    return SignatureFault::None;
}

} // namespace

Bytes Signature::Trailer() const
{
    const uint32_t length = static_cast<uint32_t>(hashedPart.size());
    return {version, 0xFF, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
}

SignatureFault ReadSignature(const Bytes& body, Signature& signature)
{
    signature = Signature();
    BodyReader reader(body);
    signature.version = static_cast<uint8_t>(reader.Number(1));
    if (reader.Failed())
        return SignatureFault::BadPacket;
    if (signature.version != 4 && signature.version != 6)
        return SignatureFault::UnsupportedVersion;
    const size_t countWidth = signature.version == 4 ? 2 : 4;
    signature.type = static_cast<uint8_t>(reader.Number(1));
    signature.keyAlgorithm = static_cast<uint8_t>(reader.Number(1));
    signature.hashAlgorithm = static_cast<uint8_t>(reader.Number(1));
    const Bytes hashed = reader.Take(reader.Number(countWidth));
    if (reader.Failed())
        return SignatureFault::BadPacket;
    signature.hashedPart.assign(body.begin(), body.begin() + reader.Offset());
    const Bytes unhashed = reader.Take(reader.Number(countWidth));
    signature.hashLeft[0] = static_cast<uint8_t>(reader.Number(1));
    signature.hashLeft[1] = static_cast<uint8_t>(reader.Number(1));
    if (signature.version == 6)
        signature.salt = reader.Take(reader.Number(1));
    if (reader.Failed())
        return SignatureFault::BadPacket;
    if (const SignatureFault fault = ReadSubpackets(hashed, true, signature); fault != SignatureFault::None)
        return fault;
    // Only what the hashed area says is bound by the signature; the unhashed
    // area may name the issuer and carry an embedded signature, no more.
    Signature unhashedOnly;
    if (const SignatureFault fault = ReadSubpackets(unhashed, false, unhashedOnly); fault != SignatureFault::None)
        return fault;
    if (signature.issuerKeyId.empty())
        signature.issuerKeyId = unhashedOnly.issuerKeyId;
    if (signature.issuerFingerprint.empty())
        signature.issuerFingerprint = unhashedOnly.issuerFingerprint;
    if (signature.embedded.empty())
        signature.embedded = unhashedOnly.embedded;
    switch (signature.keyAlgorithm) {
    case kRsa:
    case kRsaSignOnly:
        signature.mpis.push_back(reader.Mpi());
        break;
    case kEcdsa:
    case kEdDsaLegacy:
        signature.mpis.push_back(reader.Mpi());
        signature.mpis.push_back(reader.Mpi());
        break;
    case kEd25519:
        signature.native = reader.Take(64);
        break;
    default:
        return SignatureFault::None; // an algorithm not read here: its key will not be one either
    }
    if (!reader.AtEnd())
        return SignatureFault::BadPacket;
    return SignatureFault::None;
}

} // namespace openpgp
