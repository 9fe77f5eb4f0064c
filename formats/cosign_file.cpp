#include "formats/cosign_file.h"

#include "formats/text_lines.h"

#include <string>

namespace signed_lists {
namespace {

constexpr std::string_view kBeginKey = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view kEndKey = "-----END PUBLIC KEY-----";

// DER, read strictly: definite lengths in their shortest form.
class DerReader {
public:
    DerReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit DerReader(const Bytes& bytes) : DerReader(bytes.data(), bytes.size()) {}

    // The next element, which must carry `tag`; its contents handed back.
    bool Element(uint8_t tag, DerReader& contents)
    {
        if (m_size - m_at < 2 || m_data[m_at] != tag)
            return false;
        size_t at = m_at + 1;
        size_t length = m_data[at++];
        if (length & 0x80) {
            const size_t count = length & 0x7F;
            if (count == 0 || count > 2 || m_size - at < count || m_data[at] == 0)
                return false;
            length = 0;
            for (size_t i = 0; i < count; ++i)
                length = length << 8 | m_data[at++];
            if (length < 0x80)
                return false;
        }
        if (m_size - at < length)
            return false;
        contents = DerReader(m_data + at, length);
        m_at = at + length;
        return true;
    }
    // A positive INTEGER, without its sign's zero byte.
    bool PositiveInteger(Bytes& value)
    {
        DerReader contents(nullptr, 0);
        if (!Element(0x02, contents) || contents.m_size == 0 || (contents.m_data[0] & 0x80) != 0)
            return false;
        value.assign(contents.m_data, contents.m_data + contents.m_size);
        if (value[0] == 0) {
            if (value.size() < 2 || (value[1] & 0x80) == 0)
                return false;
            value.erase(value.begin());
        }
        return true;
    }
    Bytes Rest() const { return Bytes(m_data + m_at, m_data + m_size); }
    bool Done() const { return m_at == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool IsOid(const DerReader& contents, const Bytes& oid)
{
    return contents.Rest() == oid;
}

} // namespace

bool LooksLikeSigstoreBundle(std::string_view text)
{
    text = Trimmed(text);
    return StartsWith(text, "{") || StartsWith(text, "-----BEGIN CERTIFICATE-----");
}

bool LooksLikePemPublicKey(std::string_view text)
{
    return StartsWith(Trimmed(text), kBeginKey);
}

CosignFault ReadCosignSignature(std::string_view text, CosignSignature& signature)
{
    if (LooksLikeSigstoreBundle(text))
        return CosignFault::KeylessBundle;
    Bytes der;
    if (!DecodeBase64(Trimmed(text), der))
        return CosignFault::NotCosign;
    DerReader outer(der);
    DerReader sequence(nullptr, 0);
    if (!outer.Element(0x30, sequence) || !outer.Done() || !sequence.PositiveInteger(signature.r) ||
        !sequence.PositiveInteger(signature.s) || !sequence.Done())
        return CosignFault::NotCosign;
    return CosignFault::None;
}

CosignFault ReadCosignKey(std::string_view text, CosignKey& key)
{
    if (ReadArmored(text, kBeginKey, kEndKey, key.der) != Armor::Read)
        return CosignFault::BadKey;
    // SEQUENCE { SEQUENCE { id-ecPublicKey, prime256v1 }, BIT STRING point }
    static const Bytes kEcPublicKey = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
    static const Bytes kPrime256 = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
    DerReader outer(key.der);
    DerReader info(nullptr, 0), algorithm(nullptr, 0), oid(nullptr, 0), curve(nullptr, 0), bits(nullptr, 0);
    if (!outer.Element(0x30, info) || !outer.Done() || !info.Element(0x30, algorithm) || !info.Element(0x03, bits) ||
        !info.Done() || !algorithm.Element(0x06, oid))
        return CosignFault::BadKey;
    if (!IsOid(oid, kEcPublicKey) || !algorithm.Element(0x06, curve) || !IsOid(curve, kPrime256) || !algorithm.Done())
        return CosignFault::UnsupportedKey;
    const Bytes point = bits.Rest();
    if (point.size() != 66 || point[0] != 0 || point[1] != 0x04)
        return CosignFault::UnsupportedKey;
    key.point.assign(point.begin() + 1, point.end());
    return CosignFault::None;
}

} // namespace signed_lists
