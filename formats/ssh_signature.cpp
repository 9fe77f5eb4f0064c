#include "formats/ssh_signature.h"

#include "formats/text_lines.h"

#include <vector>

namespace signed_lists {
namespace {

constexpr std::string_view kBegin = "-----BEGIN SSH SIGNATURE-----";
constexpr std::string_view kEnd = "-----END SSH SIGNATURE-----";
constexpr std::string_view kMagic = "SSHSIG";

// SSH's wire format: big-endian uint32s and length-prefixed strings.
class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit WireReader(const Bytes& bytes) : WireReader(bytes.data(), bytes.size()) {}

    bool Uint32(uint32_t& value)
    {
        if (m_size - m_at < 4)
            return false;
        value = static_cast<uint32_t>(m_data[m_at]) << 24 | static_cast<uint32_t>(m_data[m_at + 1]) << 16 |
                static_cast<uint32_t>(m_data[m_at + 2]) << 8 | m_data[m_at + 3];
        m_at += 4;
        return true;
    }
    bool String(Bytes& value)
    {
        uint32_t length = 0;
        if (!Uint32(length) || m_size - m_at < length)
            return false;
        value.assign(m_data + m_at, m_data + m_at + length);
        m_at += length;
        return true;
    }
    bool Text(std::string& value)
    {
        Bytes bytes;
        if (!String(bytes))
            return false;
        value.assign(bytes.begin(), bytes.end());
        return true;
    }
    // An mpint that must be positive: its sign bit clear, no needless
    // leading zero; handed back without the sign's zero byte.
    bool PositiveNumber(Bytes& value)
    {
        if (!String(value) || value.empty() || (value[0] & 0x80) != 0)
            return false;
        if (value[0] == 0) {
            if (value.size() < 2 || (value[1] & 0x80) == 0)
                return false;
            value.erase(value.begin());
        }
        return true;
    }
    bool Done() const { return m_at == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void PutString(Bytes& out, const uint8_t* data, size_t size)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(size >> shift));
    out.insert(out.end(), data, data + size);
}

void PutString(Bytes& out, const std::string& text)
{
    PutString(out, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool KeyTypeOf(const std::string& name, SshKeyType& type)
{
    for (SshKeyType candidate : {SshKeyType::Ed25519, SshKeyType::EcdsaP256, SshKeyType::EcdsaP384, SshKeyType::Rsa})
        if (name == SshKeyTypeName(candidate)) {
            type = candidate;
            return true;
        }
    return false;
}

// The signature's own blob: its algorithm's name and the signature.
SshFault ReadSignatureBlob(const Bytes& blob, SshSignature& signature)
{
    WireReader reader(blob);
    Bytes value;
    if (!reader.Text(signature.algorithm) || !reader.String(value) || !reader.Done())
        return SshFault::BadBlob;
    const SshKeyType type = signature.key.type;
    if (signature.algorithm == "ssh-rsa" && type == SshKeyType::Rsa)
        return SshFault::WeakHash;
    const bool fits = (type == SshKeyType::Ed25519 && signature.algorithm == "ssh-ed25519") ||
                      (type == SshKeyType::EcdsaP256 && signature.algorithm == "ecdsa-sha2-nistp256") ||
                      (type == SshKeyType::EcdsaP384 && signature.algorithm == "ecdsa-sha2-nistp384") ||
                      (type == SshKeyType::Rsa &&
                       (signature.algorithm == "rsa-sha2-256" || signature.algorithm == "rsa-sha2-512"));
    if (!fits)
        return SshFault::UnknownKeyType;
    if (type == SshKeyType::EcdsaP256 || type == SshKeyType::EcdsaP384) {
        WireReader numbers(value);
        if (!numbers.PositiveNumber(signature.r) || !numbers.PositiveNumber(signature.s) || !numbers.Done())
            return SshFault::BadBlob;
        return SshFault::None;
    }
    if (type == SshKeyType::Ed25519 && value.size() != 64)
        return SshFault::BadBlob;
    signature.signature = std::move(value);
    return SshFault::None;
}

// A token of an allowed_signers line: up to a blank outside quotes.
std::string_view NextToken(std::string_view& line)
{
    line = Trimmed(line);
    size_t end = 0;
    bool quoted = false;
    while (end < line.size() && (quoted || (line[end] != ' ' && line[end] != '\t'))) {
        if (line[end] == '"')
            quoted = !quoted;
        ++end;
    }
    const std::string_view token = line.substr(0, end);
    line.remove_prefix(end);
    return token;
}

// An allowed_signers line's options: namespaces="a,b" alone is understood;
// false with `fault` set for any other, and `counts` false when the
// namespaces leave out "file".
bool ReadOptions(std::string_view options, bool& counts, SshFault& fault)
{
    counts = true;
    size_t at = 0;
    while (at <= options.size()) {
        size_t end = at;
        bool quoted = false;
        while (end < options.size() && (quoted || options[end] != ',')) {
            if (options[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const std::string_view option = options.substr(at, end - at);
        constexpr std::string_view kNamespaces = "namespaces=\"";
        if (!StartsWith(option, kNamespaces) || option.size() < kNamespaces.size() + 1 || option.back() != '"') {
            fault = SshFault::KeyOptions;
            return false;
        }
        std::string_view spaces = option.substr(kNamespaces.size(), option.size() - kNamespaces.size() - 1);
        bool file = false;
        while (!spaces.empty()) {
            const size_t comma = spaces.find(',');
            if (Trimmed(spaces.substr(0, comma)) == "file")
                file = true;
            spaces.remove_prefix(comma == std::string_view::npos ? spaces.size() : comma + 1);
        }
        counts = counts && file;
        at = end + 1;
    }
    return true;
}

// A key line in `tokens` from `typeAt`: the type, the base64 blob of that type.
bool KeyAt(const std::vector<std::string_view>& tokens, size_t typeAt, SshKey& key)
{
    if (typeAt + 1 >= tokens.size())
        return false;
    Bytes blob;
    SshKeyType type;
    if (!KeyTypeOf(std::string(tokens[typeAt]), type) || !DecodeBase64(tokens[typeAt + 1], blob) ||
        ReadSshKeyBlob(blob, key) != SshFault::None || key.type != type)
        return false;
    return true;
}

} // namespace

const char* SshKeyTypeName(SshKeyType type)
{
    switch (type) {
    case SshKeyType::EcdsaP256:
        return "ecdsa-sha2-nistp256";
    case SshKeyType::EcdsaP384:
        return "ecdsa-sha2-nistp384";
    case SshKeyType::Rsa:
        return "ssh-rsa";
    case SshKeyType::Ed25519:
        break;
    }
    return "ssh-ed25519";
}

SshFault ReadSshKeyBlob(const Bytes& blob, SshKey& key)
{
    WireReader reader(blob);
    std::string name;
    if (!reader.Text(name))
        return SshFault::BadKey;
    if (!KeyTypeOf(name, key.type))
        return SshFault::UnknownKeyType;
    bool read = false;
    switch (key.type) {
    case SshKeyType::Ed25519:
        read = reader.String(key.point) && key.point.size() == 32;
        break;
    case SshKeyType::EcdsaP256:
    case SshKeyType::EcdsaP384: {
        const bool p256 = key.type == SshKeyType::EcdsaP256;
        std::string curve;
        read = reader.Text(curve) && curve == (p256 ? "nistp256" : "nistp384") && reader.String(key.point) &&
               key.point.size() == (p256 ? 65u : 97u) && key.point[0] == 0x04;
        break;
    }
    case SshKeyType::Rsa:
        read = reader.PositiveNumber(key.e) && reader.PositiveNumber(key.n);
        break;
    }
    if (!read || !reader.Done())
        return SshFault::BadKey;
    key.blob = blob;
    return SshFault::None;
}

bool LooksLikeSshSignature(std::string_view text)
{
    return StartsWith(Trimmed(text), kBegin);
}

SshFault ReadSshSignature(std::string_view text, SshSignature& signature)
{
    Bytes blob;
    const Armor armor = ReadArmored(text, kBegin, kEnd, blob);
    if (armor != Armor::Read)
        return armor == Armor::Missing ? SshFault::NotSsh : SshFault::BadArmor;
    uint32_t version = 0;
    Bytes keyBlob, signatureBlob;
    if (blob.size() < kMagic.size() || std::string_view(reinterpret_cast<const char*>(blob.data()), kMagic.size()) != kMagic)
        return SshFault::BadBlob;
    WireReader fields(blob.data() + kMagic.size(), blob.size() - kMagic.size());
    if (!fields.Uint32(version) || version != 1 || !fields.String(keyBlob) || !fields.Text(signature.space) ||
        !fields.Text(signature.reserved) || !fields.Text(signature.hashName) || !fields.String(signatureBlob) ||
        !fields.Done())
        return SshFault::BadBlob;
    if (signature.hashName != "sha256" && signature.hashName != "sha512")
        return SshFault::BadBlob;
    const SshFault keyFault = ReadSshKeyBlob(keyBlob, signature.key);
    if (keyFault != SshFault::None)
        return keyFault == SshFault::UnknownKeyType ? keyFault : SshFault::BadBlob;
    return ReadSignatureBlob(signatureBlob, signature);
}

Bytes SshSignature::SignedData(const Bytes& messageDigest) const
{
    Bytes data(kMagic.begin(), kMagic.end());
    PutString(data, space);
    PutString(data, reserved);
    PutString(data, hashName);
    PutString(data, messageDigest.data(), messageDigest.size());
    return data;
}

SshFault ReadSshKey(std::string_view text, SshKey& key)
{
    SshFault fault = SshFault::BadKey;
    for (std::string_view line : SplitLines(text)) {
        line = Trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string_view> tokens;
        std::string_view rest = line;
        while (!Trimmed(rest).empty())
            tokens.push_back(NextToken(rest));
        // A .pub line: TYPE BASE64 [COMMENT...].
        if (KeyAt(tokens, 0, key)) {
            const size_t commentAt = line.find(tokens[1]) + tokens[1].size();
            key.comment = std::string(Trimmed(line.substr(commentAt)));
            return SshFault::None;
        }
        // An allowed_signers line: PRINCIPALS [OPTIONS] TYPE BASE64 [COMMENT].
        for (size_t typeAt = 1; typeAt <= 2 && typeAt < tokens.size(); ++typeAt) {
            if (!KeyAt(tokens, typeAt, key))
                continue;
            bool counts = true;
            if (typeAt == 2 && !ReadOptions(tokens[1], counts, fault))
                return fault;
            if (!counts)
                return SshFault::KeyNotForFiles;
            key.comment = std::string(tokens[0]);
            return SshFault::None;
        }
        return SshFault::BadKey;
    }
    return fault;
}

} // namespace signed_lists
