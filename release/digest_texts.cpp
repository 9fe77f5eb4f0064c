#include "release/digest_texts.h"

#include <cwchar>
#include <string>

namespace {

constexpr size_t kShownDigits = 16;

} // namespace

CString AlgorithmText(digests::Algorithm algorithm)
{
    switch (algorithm) {
    case digests::Algorithm::Md5:
        return L"MD5";
    case digests::Algorithm::Sha1:
        return L"SHA-1";
    case digests::Algorithm::Sha384:
        return L"SHA-384";
    case digests::Algorithm::Sha512:
        return L"SHA-512";
    case digests::Algorithm::Sha256:
        break;
    }
    return L"SHA-256";
}

CString AlgorithmsText(const DigestManifest& list)
{
    if (list.digests.empty()) // a CRC-32 given on the command line
        return L"CRC-32";
    CString text;
    bool seen[5] = {};
    for (const digests::Digest& digest : list.digests) {
        bool& already = seen[static_cast<size_t>(digest.algorithm)];
        if (already)
            continue;
        already = true;
        if (!text.IsEmpty())
            text += L"、";
        text += AlgorithmText(digest.algorithm);
    }
    return text;
}

CString Crc32Hex(uint32_t crc)
{
    wchar_t text[9];
    std::swprintf(text, 9, L"%08X", static_cast<unsigned>(crc));
    return text;
}

CString DigestHex(const digests::Digest& digest)
{
    const std::string hex = digests::HexText(digest);
    return CString(std::wstring(hex.begin(), hex.end()).c_str());
}

CString DigestShown(const digests::Digest& digest)
{
    const std::string hex = digests::HexText(digest);
    if (hex.size() <= kShownDigits)
        return CString(std::wstring(hex.begin(), hex.end()).c_str());
    return CString(std::wstring(hex.begin(), hex.begin() + kShownDigits).c_str()) + L"…";
}
