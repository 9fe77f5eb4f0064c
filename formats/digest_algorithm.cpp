#include "formats/digest_algorithm.h"

namespace digests {

namespace {

struct Named {
    Algorithm algorithm;
    size_t size;
    std::string_view tag;
    std::string_view lower;
};

constexpr Named kAlgorithms[] = {
    {Algorithm::Md5, 16, "MD5", "md5"},
    {Algorithm::Sha1, 20, "SHA1", "sha1"},
    {Algorithm::Sha256, 32, "SHA256", "sha256"},
    {Algorithm::Sha384, 48, "SHA384", "sha384"},
    {Algorithm::Sha512, 64, "SHA512", "sha512"},
};

const Named& Of(Algorithm algorithm)
{
    return kAlgorithms[static_cast<size_t>(algorithm)];
}

char16_t Upper(char16_t unit)
{
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// Whether `text` is `ascii`, without regard to case.
bool EqualsFolded(std::u16string_view text, std::string_view ascii)
{
    if (text.size() != ascii.size())
        return false;
    for (size_t at = 0; at < text.size(); ++at)
        if (Upper(text[at]) != static_cast<char16_t>(ascii[at]))
            return false;
    return true;
}

} // namespace

int HexDigitValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

size_t Digest::Size() const
{
    return DigestSize(algorithm);
}

bool Digest::operator==(const Digest& other) const
{
    if (algorithm != other.algorithm)
        return false;
    for (size_t at = 0; at < Size(); ++at)
        if (bytes[at] != other.bytes[at])
            return false;
    return true;
}

size_t DigestSize(Algorithm algorithm)
{
    return Of(algorithm).size;
}

std::string_view Tag(Algorithm algorithm)
{
    return Of(algorithm).tag;
}

std::string_view LowerName(Algorithm algorithm)
{
    return Of(algorithm).lower;
}

std::optional<Algorithm> AlgorithmOfHexLength(size_t hexDigits)
{
    for (const Named& named : kAlgorithms)
        if (named.size * 2 == hexDigits)
            return named.algorithm;
    return std::nullopt;
}

std::optional<Algorithm> AlgorithmOfTag(std::u16string_view tag)
{
    // "SHA-256" and "SHA2-256" are SHA256; "SHA-1" is SHA1.
    std::u16string plain;
    for (char16_t unit : tag)
        if (unit != u'-')
            plain.push_back(unit);
    if (plain.size() == 7 && EqualsFolded(std::u16string_view(plain).substr(0, 4), "SHA2"))
        plain.erase(3, 1); // SHA2256 -> SHA256, SHA2384 -> SHA384, SHA2512 -> SHA512
    for (const Named& named : kAlgorithms)
        if (EqualsFolded(plain, named.tag))
            return named.algorithm;
    return std::nullopt;
}

std::optional<Algorithm> AlgorithmOfListName(std::u16string_view fileName, size_t* stemLength)
{
    for (const Named& named : kAlgorithms) {
        std::string sums(named.tag);
        sums += "SUMS";
        if (EqualsFolded(fileName, sums)) {
            if (stemLength)
                *stemLength = 0;
            return named.algorithm;
        }
        const size_t extension = named.lower.size() + 1;
        if (fileName.size() > extension && fileName[fileName.size() - extension] == u'.' &&
            EqualsFolded(fileName.substr(fileName.size() - extension + 1), named.tag)) {
            if (stemLength)
                *stemLength = fileName.size() - extension;
            return named.algorithm;
        }
    }
    return std::nullopt;
}

bool ParseHexDigest(std::u16string_view hex, Algorithm algorithm, Digest& digest)
{
    const size_t size = DigestSize(algorithm);
    if (hex.size() != size * 2)
        return false;
    digest.algorithm = algorithm;
    digest.bytes.fill(0);
    for (size_t at = 0; at < size; ++at) {
        const int high = HexDigitValue(hex[2 * at]);
        const int low = HexDigitValue(hex[2 * at + 1]);
        if (high < 0 || low < 0)
            return false;
        digest.bytes[at] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

std::string HexText(const Digest& digest)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.Size() * 2);
    for (size_t at = 0; at < digest.Size(); ++at) {
        text.push_back(kHex[digest.bytes[at] >> 4]);
        text.push_back(kHex[digest.bytes[at] & 0xF]);
    }
    return text;
}

} // namespace digests
