#include "formats/minisign_file.h"

#include "formats/text_lines.h"

#include <algorithm>
#include <vector>

namespace signed_lists {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// minisign's own limit on a trusted comment, and on a file's line.
constexpr size_t kTrustedCommentMax = 8192;

} // namespace

Bytes MinisignSignature::GlobalMessage() const
{
    Bytes message = signature;
    message.insert(message.end(), trustedComment.begin(), trustedComment.end());
    return message;
}

bool LooksLikeMinisign(std::string_view text)
{
    return StartsWith(text, kUntrusted);
}

MinisignFault ReadMinisignSignature(std::string_view text, MinisignSignature& signature)
{
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty() || !StartsWith(lines[0], kUntrusted))
        return MinisignFault::NotMinisign;
    Bytes decoded;
    if (lines.size() < 2 || !DecodeBase64(lines[1], decoded) || decoded.size() != 2 + 8 + 64 || decoded[0] != 'E' ||
        (decoded[1] != 'D' && decoded[1] != 'd'))
        return MinisignFault::BadSignatureLine;
    signature.prehashed = decoded[1] == 'D';
    std::copy(decoded.begin() + 2, decoded.begin() + 10, signature.keyId.begin());
    signature.signature.assign(decoded.begin() + 10, decoded.end());
    if (lines.size() < 3 || !StartsWith(lines[2], kTrusted) || lines[2].size() - kTrusted.size() > kTrustedCommentMax)
        return MinisignFault::TrustedCommentMissing;
    signature.trustedComment = std::string(lines[2].substr(kTrusted.size()));
    if (lines.size() < 4 || !DecodeBase64(lines[3], signature.globalSignature) || signature.globalSignature.size() != 64)
        return MinisignFault::BadGlobalSignature;
    // minisign reads the four lines and nothing after them.
    return MinisignFault::None;
}

MinisignFault ReadMinisignKey(std::string_view text, MinisignKey& key)
{
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitLines(text))
        if (!Trimmed(line).empty())
            lines.push_back(line);
    // A key file's comment line, then the key; or the key's line alone.
    if (lines.size() == 2 && StartsWith(lines[0], kUntrusted))
        lines.erase(lines.begin());
    Bytes decoded;
    if (lines.size() != 1 || !DecodeBase64(Trimmed(lines[0]), decoded) || decoded.size() != 2 + 8 + 32 ||
        decoded[0] != 'E' || decoded[1] != 'd')
        return MinisignFault::BadKey;
    std::copy(decoded.begin() + 2, decoded.begin() + 10, key.keyId.begin());
    key.publicKey.assign(decoded.begin() + 10, decoded.end());
    return MinisignFault::None;
}

std::string MinisignKeyIdText(const std::array<uint8_t, 8>& keyId)
{
    constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = keyId.size(); i-- > 0;) {
        text.push_back(kHex[keyId[i] >> 4]);
        text.push_back(kHex[keyId[i] & 15]);
    }
    return text;
}

} // namespace signed_lists
