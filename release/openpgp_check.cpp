#include "release/openpgp_check.h"

#include "digest/signature_crypto.h"
#include "formats/openpgp_cleartext.h"
#include "formats/text_lines.h"
#include "framework/message_text.h"
#include "res/resource.h"

#include <algorithm>
#include <ctime>
#include <optional>

namespace {

using openpgp::Bytes;
using openpgp::Certificate;
using openpgp::KeyPacket;
using openpgp::Signature;

std::optional<sigcrypto::Hash> HashFor(uint8_t algorithm)
{
    switch (algorithm) {
    case openpgp::kSha256:
        return sigcrypto::Hash::Sha256;
    case openpgp::kSha384:
        return sigcrypto::Hash::Sha384;
    case openpgp::kSha512:
        return sigcrypto::Hash::Sha512;
    default:
        return std::nullopt;
    }
}

bool IsWeak(uint8_t algorithm)
{
    return algorithm == openpgp::kMd5 || algorithm == openpgp::kSha1 || algorithm == openpgp::kRipeMd160;
}

Bytes Fingerprint(const KeyPacket& key)
{
    return sigcrypto::HashOf(key.version == 6 ? sigcrypto::Hash::Sha256 : sigcrypto::Hash::Sha1, key.HashedForm());
}

Bytes KeyId(const KeyPacket& key)
{
    const Bytes fingerprint = Fingerprint(key);
    return key.version == 6 ? Bytes(fingerprint.begin(), fingerprint.begin() + 8) : Bytes(fingerprint.end() - 8, fingerprint.end());
}

// A time as ISO 8601 in UTC (days to a civil date, after Howard Hinnant's algorithm).
CString IsoTime(uint32_t seconds)
{
    const int64_t days = seconds / 86400, rest = seconds % 86400;
    const int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2);
    std::wstring text;
    const auto put = [&text](int64_t value, size_t width, wchar_t after) {
        const std::wstring digits = std::to_wstring(value);
        text.append(digits.size() < width ? width - digits.size() : 0, L'0').append(digits);
        if (after)
            text.push_back(after);
    };
    put(year, 4, L'-');
    put(month, 2, L'-');
    put(day, 2, L'T');
    put(rest / 3600, 2, L':');
    put(rest / 60 % 60, 2, L':');
    put(rest % 60, 2, L'Z');
    return CString(std::move(text));
}

Bytes Concatenated(std::initializer_list<const Bytes*> parts)
{
    Bytes all;
    for (const Bytes* part : parts)
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

// Whether `signature` is `key`'s over `data` (whatever the signature's type
// puts before its own hashed part).
bool Holds(const KeyPacket& key, const Signature& signature, const uint8_t* data, size_t size)
{
    const std::optional<sigcrypto::Hash> hash = HashFor(signature.hashAlgorithm);
    const bool sameAlgorithm = signature.keyAlgorithm == key.algorithm ||
                               (signature.keyAlgorithm == openpgp::kRsa && key.algorithm == openpgp::kRsaSignOnly) ||
                               (signature.keyAlgorithm == openpgp::kRsaSignOnly && key.algorithm == openpgp::kRsa);
    // A v6 signature is a v6 key's, its salt as long as its hash's digest half.
    if (!hash || !sameAlgorithm || !key.CanVerify() || (signature.version == 6) != (key.version == 6))
        return false;
    Bytes hashed = signature.salt;
    hashed.insert(hashed.end(), data, data + size);
    const Bytes trailer = signature.Trailer();
    hashed.insert(hashed.end(), signature.hashedPart.begin(), signature.hashedPart.end());
    hashed.insert(hashed.end(), trailer.begin(), trailer.end());
    const Bytes digest = sigcrypto::HashOf(*hash, hashed);
    if (signature.version == 6 && signature.salt.size() != digest.size() / 2)
        return false;
    if (digest[0] != signature.hashLeft[0] || digest[1] != signature.hashLeft[1])
        return false;
    switch (key.algorithm) {
    case openpgp::kRsa:
    case openpgp::kRsaSignOnly:
        return signature.mpis.size() == 1 && sigcrypto::VerifyRsaPkcs1(key.n, key.e, signature.mpis[0], *hash, digest);
    case openpgp::kEcdsa:
        return signature.mpis.size() == 2 &&
               sigcrypto::VerifyEcdsa(key.curve == openpgp::EcCurve::P384 ? sigcrypto::Curve::P384 : sigcrypto::Curve::P256,
                                      key.point, signature.mpis[0], signature.mpis[1], digest);
    case openpgp::kEdDsaLegacy: {
        if (signature.mpis.size() != 2 || signature.mpis[0].size() > 32 || signature.mpis[1].size() > 32)
            return false;
        // r and s as MPIs, their leading zeros dropped: 32 bytes each again.
        Bytes rs(64, 0);
        std::copy(signature.mpis[0].begin(), signature.mpis[0].end(), rs.begin() + (32 - signature.mpis[0].size()));
        std::copy(signature.mpis[1].begin(), signature.mpis[1].end(), rs.begin() + (64 - signature.mpis[1].size()));
        return sigcrypto::VerifyEd25519(key.point, rs, digest.data(), digest.size());
    }
    case openpgp::kEd25519:
        return sigcrypto::VerifyEd25519(key.point, signature.native, digest.data(), digest.size());
    default:
        return false;
    }
}

bool Holds(const KeyPacket& key, const Signature& signature, const Bytes& data)
{
    return Holds(key, signature, data.data(), data.size());
}

uint32_t CreatedOf(const Signature& signature)
{
    return signature.created.value_or(0);
}

// Whether a signature, valid at its making, still is at `time`.
bool Current(const Signature& signature, uint32_t time)
{
    return signature.created && *signature.created <= time &&
           (!signature.expiresAfter || *signature.expiresAfter == 0 ||
            uint64_t(*signature.created) + *signature.expiresAfter > time);
}

// A revocation counts at `time` when it is a hard one (no reason, or the
// key compromised), or made by then.
bool Revokes(const Signature& revocation, uint32_t time)
{
    const bool soft = revocation.revocationReason && (*revocation.revocationReason == 1 || *revocation.revocationReason == 3);
    return !soft || CreatedOf(revocation) <= time;
}

bool Expired(const KeyPacket& key, const Signature& binding, uint32_t time)
{
    return time < key.created || (binding.keyExpiresAfter && *binding.keyExpiresAfter != 0 &&
                                  uint64_t(key.created) + *binding.keyExpiresAfter <= time);
}

// The primary key's newest self-signature made by `time` (a direct-key
// signature or a user ID's certification); with `userId`, the user ID it certifies.
const Signature* PrimarySelfSignature(const Certificate& certificate, uint32_t time, const std::string** userId = nullptr)
{
    const Signature* newest = nullptr;
    const Bytes primary = certificate.primary.HashedForm();
    for (const Signature& signature : certificate.directSignatures)
        if (signature.type == openpgp::kDirectKey && Current(signature, time) &&
            (!newest || CreatedOf(signature) >= CreatedOf(*newest)) && Holds(certificate.primary, signature, primary))
            newest = &signature;
    const Signature* newestCertification = nullptr;
    for (const openpgp::UserId& id : certificate.userIds) {
        const uint32_t length = static_cast<uint32_t>(id.text.size());
        Bytes data = primary;
        data.insert(data.end(), {0xB4, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
        data.insert(data.end(), id.text.begin(), id.text.end());
        for (const Signature& signature : id.signatures) {
            if (signature.type < openpgp::kCertificationFirst || signature.type > openpgp::kCertificationLast ||
                !Current(signature, time) || !Holds(certificate.primary, signature, data))
                continue;
            // The primary user ID's own first, then the newest.
            const bool better = !newestCertification ||
                                (signature.primaryUserId && !newestCertification->primaryUserId) ||
                                (signature.primaryUserId == newestCertification->primaryUserId &&
                                 CreatedOf(signature) > CreatedOf(*newestCertification));
            if (better) {
                newestCertification = &signature;
                if (userId)
                    *userId = &id.text;
            }
        }
    }
    return newest && (!newestCertification || CreatedOf(*newest) >= CreatedOf(*newestCertification)) ? newest
                                                                                                     : newestCertification;
}

// The primary key's state at `time`: Valid, KeyExpired, KeyRevoked or
// NotSigningKey (no self-signature then); `flags` its key flags, if any.
OpenPgpOutcome PrimaryAt(const Certificate& certificate, uint32_t time, std::optional<uint8_t>& flags)
{
    const Bytes primary = certificate.primary.HashedForm();
    for (const Signature& signature : certificate.directSignatures)
        if (signature.type == openpgp::kKeyRevocation && Revokes(signature, time) && Holds(certificate.primary, signature, primary))
            return OpenPgpOutcome::KeyRevoked;
    const Signature* self = PrimarySelfSignature(certificate, time);
    if (!self)
        return time < certificate.primary.created ? OpenPgpOutcome::KeyExpired : OpenPgpOutcome::NotSigningKey;
    if (Expired(certificate.primary, *self, time))
        return OpenPgpOutcome::KeyExpired;
    flags = self->keyFlags;
    return OpenPgpOutcome::Valid;
}

// A subkey's state at `time`: bound by the primary key (0x18, flagged for
// signing) and binding it back (0x19, embedded), not revoked, not expired.
OpenPgpOutcome SubkeyAt(const Certificate& certificate, const openpgp::Subkey& subkey, uint32_t time)
{
    const Bytes primary = certificate.primary.HashedForm(), own = subkey.key.HashedForm();
    const Bytes both = Concatenated({&primary, &own});
    const Signature* binding = nullptr;
    for (const Signature& signature : subkey.signatures) {
        if (signature.type == openpgp::kSubkeyRevocation && Revokes(signature, time) &&
            Holds(certificate.primary, signature, both))
            return OpenPgpOutcome::KeyRevoked;
        if (signature.type == openpgp::kSubkeyBinding && Current(signature, time) &&
            (!binding || CreatedOf(signature) > CreatedOf(*binding)) && Holds(certificate.primary, signature, both))
            binding = &signature;
    }
    if (!binding)
        return time < subkey.key.created ? OpenPgpOutcome::KeyExpired : OpenPgpOutcome::NotSigningKey;
    if (Expired(subkey.key, *binding, time))
        return OpenPgpOutcome::KeyExpired;
    if (!binding->keyFlags || (*binding->keyFlags & openpgp::kFlagSign) == 0)
        return OpenPgpOutcome::NotSigningKey;
    Signature back;
    if (openpgp::ReadSignature(binding->embedded, back) != openpgp::SignatureFault::None ||
        back.type != openpgp::kPrimaryKeyBinding || !Holds(subkey.key, back, both))
        return OpenPgpOutcome::NotSigningKey;
    return OpenPgpOutcome::Valid;
}

bool Names(const Signature& signature, const KeyPacket& key)
{
    if (!signature.issuerFingerprint.empty())
        return signature.issuerFingerprint == Fingerprint(key);
    return signature.issuerKeyId.empty() || signature.issuerKeyId == KeyId(key);
}

// One signature packet over the list's bytes.
OpenPgpResult CheckOne(const Signature& signature, const std::string& list, const std::vector<PublicKey>& keys)
{
    OpenPgpResult result;
    if (signature.type != openpgp::kBinary && signature.type != openpgp::kText)
        return result;
    if (!signature.created)
        return result;
    result.created = IsoTime(*signature.created);
    result.fingerprint = HexText(!signature.issuerFingerprint.empty() ? signature.issuerFingerprint : signature.issuerKeyId);
    if (IsWeak(signature.hashAlgorithm)) {
        result.outcome = OpenPgpOutcome::WeakHash;
        return result;
    }
    if (!HashFor(signature.hashAlgorithm)) {
        result.outcome = OpenPgpOutcome::Unsupported;
        return result;
    }
    std::string text;
    if (signature.type == openpgp::kText) {
        // Text: every line end as CR LF.
        text.reserve(list.size() + list.size() / 32);
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == '\n' && (i == 0 || list[i - 1] != '\r'))
                text += '\r';
            text += list[i];
        }
    }
    const std::string& data = signature.type == openpgp::kText ? text : list;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
    result.outcome = OpenPgpOutcome::UnknownKey;
    for (const PublicKey& key : keys) {
        if (key.format != SignatureFormat::OpenPgp)
            continue;
        const Certificate& certificate = key.openpgp;
        std::vector<const openpgp::Subkey*> subkeys{nullptr};
        for (const openpgp::Subkey& subkey : certificate.subkeys)
            subkeys.push_back(&subkey);
        for (const openpgp::Subkey* subkey : subkeys) {
            const KeyPacket& component = subkey ? subkey->key : certificate.primary;
            if (!Names(signature, component))
                continue;
            if (!Holds(component, signature, bytes, data.size())) {
                result.outcome = component.CanVerify() ? OpenPgpOutcome::Tampered : OpenPgpOutcome::Unsupported;
                continue;
            }
            result.key = &key;
            result.fingerprint = key.fingerprint;
            std::optional<uint8_t> flags;
            const uint32_t time = *signature.created;
            result.outcome = PrimaryAt(certificate, time, flags);
            if (result.outcome != OpenPgpOutcome::Valid)
                return result;
            if (subkey)
                result.outcome = SubkeyAt(certificate, *subkey, time);
            else if (flags && (*flags & openpgp::kFlagSign) == 0)
                result.outcome = OpenPgpOutcome::NotSigningKey;
            if (result.outcome == OpenPgpOutcome::Valid && signature.expiresAfter && *signature.expiresAfter != 0 &&
                uint64_t(*signature.created) + *signature.expiresAfter <= uint64_t(std::time(nullptr)))
                result.outcome = OpenPgpOutcome::SignatureExpired;
            return result;
        }
    }
    return result;
}

} // namespace

bool LooksLikeOpenPgpSignature(std::string_view bytes)
{
    return openpgp::LooksArmored(bytes) || openpgp::LooksLikeCleartext(bytes) ||
           (!bytes.empty() && (static_cast<uint8_t>(bytes[0]) & 0x80) != 0);
}

OpenPgpResult CheckOpenPgpSignature(const std::string& list, const std::string& signatureBytes, const std::vector<PublicKey>& keys)
{
    OpenPgpResult result;
    Bytes packetBytes;
    const std::string* signedList = &list;
    std::string cleartextList;
    if (openpgp::LooksLikeCleartext(signatureBytes)) {
        openpgp::Cleartext cleartext;
        if (openpgp::ReadCleartext(signatureBytes, cleartext) != openpgp::CleartextFault::None)
            return result;
        // Beside a plain list, the signed message must be that list's text.
        if (list != signatureBytes && openpgp::CanonicalCleartext(list) != cleartext.signedText) {
            result.outcome = OpenPgpOutcome::NotThisList;
            return result;
        }
        cleartextList = std::move(cleartext.signedText);
        signedList = &cleartextList;
        packetBytes = std::move(cleartext.signature);
    } else if (openpgp::LooksArmored(signatureBytes)) {
        openpgp::Armored armored;
        if (openpgp::Dearmor(signatureBytes, armored) != openpgp::ArmorFault::None || armored.kind != "SIGNATURE")
            return result;
        packetBytes = std::move(armored.data);
    } else {
        packetBytes.assign(signatureBytes.begin(), signatureBytes.end());
    }
    std::vector<openpgp::Packet> packets;
    if (!openpgp::ReadPackets(packetBytes, packets))
        return result;
    bool any = false;
    for (const openpgp::Packet& packet : packets) {
        if (packet.tag == static_cast<uint8_t>(openpgp::PacketTag::Marker) ||
            packet.tag == static_cast<uint8_t>(openpgp::PacketTag::Padding))
            continue;
        Signature signature;
        if (packet.tag != static_cast<uint8_t>(openpgp::PacketTag::Signature))
            return OpenPgpResult();
        const openpgp::SignatureFault fault = openpgp::ReadSignature(packet.body, signature);
        if (fault != openpgp::SignatureFault::None) {
            result = OpenPgpResult();
            result.outcome = fault == openpgp::SignatureFault::BadPacket ? OpenPgpOutcome::BadFile : OpenPgpOutcome::Unsupported;
            return result;
        }
        // A cleartext message's signatures are over its text, a text signature.
        if (signedList != &list && signature.type != openpgp::kText)
            return OpenPgpResult();
        result = CheckOne(signature, *signedList, keys);
        any = true;
        if (result.outcome != OpenPgpOutcome::Valid)
            return result;
    }
    if (!any)
        return OpenPgpResult();
    return result;
}

bool ReadOpenPgpKey(std::string_view bytes, PublicKey& key, CString& reason)
{
    const openpgp::KeyFault fault = openpgp::ReadCertificate(bytes, key.openpgp);
    if (fault != openpgp::KeyFault::None || !key.openpgp.primary.CanVerify()) {
        reason = FormatText(fault == openpgp::KeyFault::None || fault == openpgp::KeyFault::UnsupportedVersion
                                ? IDS_KEY_OPENPGP
                                : IDS_KEY_NOT_A_KEY);
        return false;
    }
    key.format = SignatureFormat::OpenPgp;
    key.fingerprint = HexText(Fingerprint(key.openpgp.primary));
    const std::string* userId = nullptr;
    PrimarySelfSignature(key.openpgp, 0xFFFFFFFF, &userId);
    if (!userId && !key.openpgp.userIds.empty())
        userId = &key.openpgp.userIds.front().text;
    key.name = userId ? TextOfUtf8(*userId) : CString();
    return true;
}
