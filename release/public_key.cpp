#include "release/public_key.h"

#include "digest/signature_crypto.h"
#include "formats/text_lines.h"
#include "formats/unicode_text.h"
#include "release/openpgp_check.h"
#include "framework/message_text.h"
#include "res/resource.h"

namespace {

CString AsciiText(const std::string& text)
{
    return CString(std::wstring(text.begin(), text.end()));
}

} // namespace

CString HexText(const signed_lists::Bytes& bytes)
{
    constexpr wchar_t kHex[] = L"0123456789abcdef";
    std::wstring text;
    for (uint8_t byte : bytes) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return CString(std::move(text));
}

const wchar_t* FormatName(SignatureFormat format)
{
    switch (format) {
    case SignatureFormat::OpenPgp:
        return L"openpgp";
    case SignatureFormat::Ssh:
        return L"ssh";
    case SignatureFormat::Cosign:
        return L"cosign";
    case SignatureFormat::Minisign:
        break;
    }
    return L"minisign";
}

CString TextOfUtf8(std::string_view bytes)
{
    std::u16string text;
    if (!sfv::DecodeUtf8(bytes, text)) {
        text.clear();
        for (char byte : bytes)
            text.push_back(static_cast<uint8_t>(byte) < 0x80 ? static_cast<char16_t>(byte) : u'\xFFFD');
    }
    return CString(std::wstring(text.begin(), text.end()));
}

bool ReadPublicKey(std::string_view bytes, PublicKey& key, CString& reason)
{
    if (openpgp::LooksLikeOpenPgpKey(bytes))
        return ReadOpenPgpKey(bytes, key, reason);
    if (signed_lists::LooksLikePemPublicKey(bytes)) {
        const signed_lists::CosignFault fault = signed_lists::ReadCosignKey(bytes, key.cosign);
        if (fault != signed_lists::CosignFault::None) {
            reason = FormatText(fault == signed_lists::CosignFault::UnsupportedKey ? IDS_KEY_NOT_P256 : IDS_KEY_NOT_A_KEY);
            return false;
        }
        key.format = SignatureFormat::Cosign;
        key.fingerprint = HexText(sigcrypto::HashOf(sigcrypto::Hash::Sha256, key.cosign.der));
        key.name = L"cosign.pub";
        return true;
    }
    if (signed_lists::ReadMinisignKey(bytes, key.minisign) == signed_lists::MinisignFault::None) {
        key.format = SignatureFormat::Minisign;
        key.fingerprint = AsciiText(signed_lists::MinisignKeyIdText(key.minisign.keyId));
        const std::vector<std::string_view> lines = signed_lists::SplitLines(bytes);
        constexpr std::string_view kUntrusted = "untrusted comment: ";
        key.name = !lines.empty() && signed_lists::StartsWith(lines[0], kUntrusted) ? TextOfUtf8(lines[0].substr(kUntrusted.size()))
                                                                         : CString();
        return true;
    }
    const signed_lists::SshFault fault = signed_lists::ReadSshKey(bytes, key.ssh);
    if (fault != signed_lists::SshFault::None) {
        reason = FormatText(fault == signed_lists::SshFault::KeyOptions       ? IDS_KEY_OPTIONS
                            : fault == signed_lists::SshFault::KeyNotForFiles ? IDS_KEY_NOT_FOR_FILES
                                                                : IDS_KEY_NOT_A_KEY);
        return false;
    }
    key.format = SignatureFormat::Ssh;
    key.fingerprint = CString(L"SHA256:") +
                      AsciiText(signed_lists::EncodeBase64(sigcrypto::HashOf(sigcrypto::Hash::Sha256, key.ssh.blob), false));
    key.name = TextOfUtf8(key.ssh.comment);
    return true;
}
